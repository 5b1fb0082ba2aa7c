// vek-course: starts the installed course from any folder. It runs the course's launcher,
// COURSE.BAT, with pchost (found beside this executable) in the installed course folder, passing
// the user's host options on.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "host/options.h"
#include "host/settings.h"
#include "libs/posix_files/posix_files.h"

namespace {

constexpr const char* kUsage =
    "usage: vek-course [HOST OPTION...]\n"
    "Starts the VEK General Test practice course: the course's launcher COURSE.BAT on the\n"
    "emulated PC, in the installed course folder.\n"
    "The options are pchost's (pchost --help lists them), for example --frontend=terminal,\n"
    "--drive=B:DIR for the course modules, or --keys=FILE and --dump=FILE for a headless run.\n"
    "Relative paths in them are taken from the current folder.\n"
    "  --help       this help\n"
    "  --version    the version\n"
    "Keys: Ctrl+Q asks to quit (Y quits, N goes back); in the window Alt+Enter is full screen,\n"
    "Alt+S a screenshot, Alt+Z the magnification (man vek-course lists them all).\n"
    "Exit status: the course's own; 2 for a wrong command line, 125 when the course cannot be\n"
    "started.\n";

constexpr int kUsageStatus = 2;
constexpr int kFailedStatus = 125;  // pchost's status for a host that could not run

int usage_error(const std::string& reason) {
  std::fprintf(stderr, "vek-course: %s\nusage: vek-course [HOST OPTION...]\n", reason.c_str());
  std::fputs("Try 'vek-course --help'.\n", stderr);
  return kUsageStatus;
}

bool regular_file(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The option's name as pchost reads it: settings may be spelt with '_' or '-'.
std::string option_name(std::string_view arg) {
  std::string_view body = arg.substr(2);
  std::string name(body.substr(0, body.find('=')));
  for (char& c : name)
    if (c == '_') c = '-';
  return name;
}

// The course runs in its own folder, so a relative path the user gives is made absolute first:
// it names a file in the user's folder, never one in the (read-only) course folder.
std::string anchored(const std::string& arg, const std::string& cwd) {
  std::size_t equals = arg.find('=');
  if (equals == std::string::npos) return arg;
  std::string name = option_name(arg);
  std::size_t start = equals + 1;
  if (name == "drive") {
    if (arg.size() < start + 3 || arg[start + 1] != ':') return arg;  // pchost reports it
    start += 2;
  } else if (name == "printer") {
    if (arg.size() > start && arg[start] == '|') return arg;  // a command, not a file
  } else if (name != "keys" && name != "snapshots" && name != "dump" && name != "png" &&
             name != "screenshots" && name != "drive-b" && name != "speech-log") {
    return arg;
  }
  if (arg.size() == start || arg[start] == '/') return arg;
  return arg.substr(0, start) + cwd + "/" + arg.substr(start);
}

// Why the host options are wrong, as pchost would refuse them, or "".
std::string host_options_error(const std::vector<std::string>& options) {
  host::Settings settings;
  std::vector<std::string> host_args;
  for (const std::string& option : options) {
    std::string message;
    switch (host::apply_setting_option(settings, option, message)) {
      case host::OptionResult::Invalid:
        return message;
      case host::OptionResult::Applied:
        break;
      case host::OptionResult::NotSetting:
        host_args.push_back(option);
        break;
    }
  }
  host_args.push_back("--");
  host_args.push_back("COURSE.BAT");
  host::Options parsed;
  return host::parse_options(host_args, parsed);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> options;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || (i == 1 && arg == "-h")) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (arg == "--version") {
      std::puts("vek-course " COURSE_VERSION);
      return 0;
    }
    // The program is always the course: no program name or arguments of the user's.
    if (!arg.starts_with("--") || arg == "--") return usage_error("not a host option: " + arg);
    options.push_back(arg);
  }
  if (std::string error = host_options_error(options); !error.empty()) return usage_error(error);

  const std::string folder = posix_files::own_folder();
  if (folder.empty()) {
    std::fputs("vek-course: cannot tell where this program is installed\n", stderr);
    return kFailedStatus;
  }
  const std::string host = folder + "/pchost";
  std::string course = folder + "/" COURSE_LAUNCHER_DATA_DIR;
  // Run from the build tree, the course is the build's own.
  if (!regular_file(course + "/COURSE.BAT") && folder == COURSE_LAUNCHER_BUILD_BIN_DIR)
    course = COURSE_LAUNCHER_BUILD_COURSE_DIR;
  if (!regular_file(course + "/COURSE.BAT")) {
    std::fprintf(stderr, "vek-course: the course is not installed in %s\n", course.c_str());
    return kFailedStatus;
  }
  if (::access(host.c_str(), X_OK) != 0) {
    std::fprintf(stderr, "vek-course: cannot run %s: %s\n", host.c_str(), std::strerror(errno));
    return kFailedStatus;
  }

  char cwd_buffer[PATH_MAX];
  if (::getcwd(cwd_buffer, sizeof cwd_buffer) == nullptr) {
    std::fprintf(stderr, "vek-course: cannot tell the current folder: %s\n", std::strerror(errno));
    return kFailedStatus;
  }
  const std::string cwd = cwd_buffer;
  std::vector<std::string> args{host};
  for (const std::string& option : options) args.push_back(anchored(option, cwd));
  args.push_back("--");
  args.push_back("COURSE.BAT");

  if (::chdir(course.c_str()) != 0) {
    std::fprintf(stderr, "vek-course: cannot enter %s: %s\n", course.c_str(), std::strerror(errno));
    return kFailedStatus;
  }
  std::vector<char*> argv_out;
  for (std::string& arg : args) argv_out.push_back(arg.data());
  argv_out.push_back(nullptr);
  ::execv(host.c_str(), argv_out.data());
  std::fprintf(stderr, "vek-course: cannot run %s: %s\n", host.c_str(), std::strerror(errno));
  return kFailedStatus;
}
