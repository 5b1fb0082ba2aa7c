// Support for end-to-end tests: a scratch folder, running programs (pchost and the tools) in it,
// and reading the screens that pchost dumps.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace e2e {

namespace fs = std::filesystem;

inline std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void write(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Keys as the PC delivers them.
inline const std::string kEnter = "\r";
inline std::string function_key(int n) { return std::string{'\0', static_cast<char>(58 + n)}; }
inline std::string extended(int scan_code) {
  return std::string{'\0', static_cast<char>(scan_code)};
}
inline const std::string kLeft = extended(75), kRight = extended(77);

// A fresh folder, removed with everything in it at the end.
class Scratch {
 public:
  Scratch() {
    char pattern[] = "/tmp/course-e2e-XXXXXX";
    path_ = ::mkdtemp(pattern);
  }
  ~Scratch() { fs::remove_all(path_); }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  const fs::path& path() const { return path_; }
  fs::path operator/(const std::string& name) const { return path_ / name; }

  // The longest a run may take: a program that loops (a fault under test) fails its test in
  // seconds, and nothing of it is left running.
  static constexpr int kRunLimitSeconds = 60;

  // Runs argv in the folder with standard output and error going to the file "output" (with
  // `errors_apart`, standard error to the file "errors"); returns the exit status (-1 when the
  // program did not exit). The program runs in a process group of its own; past the limit the
  // whole group is ended.
  int run(const std::vector<std::string>& argv, bool errors_apart = false) const {
    keep_host_run(argv);
    pid_t child = ::fork();
    if (child == 0) {
      ::setpgid(0, 0);
      int out = ::open((path_ / "output").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int err = errors_apart
                    ? ::open((path_ / "errors").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644)
                    : out;
      if (out < 0 || err < 0 || ::chdir(path_.c_str()) != 0) ::_exit(126);
      ::dup2(out, 1);
      ::dup2(err, 2);
      std::vector<char*> args;
      for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
      args.push_back(nullptr);
      ::execv(args[0], args.data());
      ::_exit(127);
    }
    ::setpgid(child, child);  // also here, so that the group exists before it can be ended
    int status = 0;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(kRunLimitSeconds);
    // Sleeps until the child ends (its pidfd is readable), or polls where there is none.
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
    pid_t ended = 0;
    while ((ended = ::waitpid(child, &status, WNOHANG)) == 0) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          limit - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      if (pidfd >= 0) {
        pollfd ready{pidfd, POLLIN, 0};
        ::poll(&ready, 1, static_cast<int>(left.count()));
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    }
    if (pidfd >= 0) ::close(pidfd);
    if (ended == 0) {
      ADD_FAILURE() << argv[0] << " still ran after " << kRunLimitSeconds << " s; ended";
      ::kill(-child, SIGTERM);
      std::this_thread::sleep_for(std::chrono::seconds(1));
      ::kill(-child, SIGKILL);
      ::waitpid(child, &status, 0);
      return -1;
    }
    ::kill(-child, SIGKILL);  // whatever the program left running in its group
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string output() const { return read(path_ / "output"); }

 private:
  fs::path path_;

  // Whether the folder holds a program file made by coursec (its first line runs the host with
  // --program-file) or another native executable.
  bool holds_program_file() const {
    const std::string elf = std::string("\x7f") + "ELF";
    for (const auto& entry : fs::recursive_directory_iterator(path_)) {
      if (!entry.is_regular_file()) continue;
      const std::string bytes = read(entry.path());
      const std::string first_line = bytes.substr(0, bytes.find('\n'));
      if (bytes.starts_with(elf) ||
          (first_line.starts_with("#!") && first_line.ends_with(" --program-file")))
        return true;
    }
    return false;
  }
  // The running test as Suite.Test (or the suite, in its set-up), fit for a file name.
  static std::string test_name() {
    const auto* unit = ::testing::UnitTest::GetInstance();
    std::string name = "run";
    if (const auto* test = unit->current_test_info())
      name = std::string(test->test_suite_name()) + "." + test->name();
    else if (const auto* suite = unit->current_test_suite())
      name = suite->name();
    std::replace(name.begin(), name.end(), '/', '_');
    return name;
  }

  // With COURSE_E2E_RECORD set to a folder, each run of pchost is also kept there as it starts:
  // a copy of this folder (key script and all) and the host's arguments, one a line, with this
  // folder's path as ".". The browser build's tests run the same runs both ways from these; a
  // folder with a program file made by coursec is native's alone.
  void keep_host_run(const std::vector<std::string>& argv) const {
    const char* records = std::getenv("COURSE_E2E_RECORD");
    if (records == nullptr || argv.empty() || fs::path(argv[0]).filename() != "pchost") return;
    if (holds_program_file()) return;
    fs::path record;
    int n = 0;
    do {  // made at once, so that test programs side by side never share a record
      record = fs::path(records) / (test_name() + "." + std::to_string(++n));
    } while (!fs::create_directory(record));
    fs::copy(path_, record / "folder", fs::copy_options::recursive);
    std::ofstream arguments(record / "arguments");
    const std::string here = path_.string();
    for (std::size_t i = 1; i < argv.size(); ++i) {
      std::string arg = argv[i];
      for (std::size_t at; (at = arg.find(here)) != std::string::npos;)
        arg.replace(at, here.size(), ".");
      arguments << arg << '\n';
    }
  }
};

// One screen in pchost's dump format.
struct Screen {
  std::vector<std::string> lines;

  const std::string& header() const { return lines.at(0); }
  bool graphics() const { return lines.size() > 26 && lines[26] != "attributes"; }

  // Characters from..to of a text row, as UTF-8 (text modes; in graphics modes the recognised
  // characters).
  std::string characters(int row, int from, int to) const {
    const std::string& line = lines.at((graphics() ? 202 : 1) + row);
    std::string out;
    int column = 0;
    for (std::size_t i = 0; i < line.size(); ++column) {
      unsigned char lead = static_cast<unsigned char>(line[i]);
      std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
      if (column >= from && column <= to) out += line.substr(i, length);
      i += length;
    }
    return out;
  }
  // A whole text row without its trailing blanks.
  std::string row(int r) const {
    std::string text = characters(r, 0, 79);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }
  bool contains(const std::string& text) const {
    for (int r = 0; r < 25; ++r)
      if (row(r).find(text) != std::string::npos) return true;
    return false;
  }
  // Attribute bytes from..to of a text row, two hex digits each.
  std::string attributes(int row, int from, int to) const {
    return lines.at(27 + row).substr(2 * from, 2 * (to - from + 1));
  }
  // The colour of a dot in graphics modes.
  int dot(int y, int x) const { return lines.at(1 + y).at(x) - '0'; }
};

inline Screen screen_of(const std::string& dump) {
  Screen screen;
  std::istringstream in(dump);
  for (std::string line; std::getline(in, line);) screen.lines.push_back(line);
  return screen;
}

// The snapshots of a folder, in order.
inline std::vector<Screen> snapshots(const fs::path& folder) {
  std::vector<fs::path> files;
  if (fs::exists(folder))
    for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  std::vector<Screen> screens;
  for (const fs::path& file : files) screens.push_back(screen_of(read(file)));
  return screens;
}

inline std::string repeat(const std::string& text, int n) {
  std::string out;
  for (int k = 0; k < n; ++k) out += text;
  return out;
}

}  // namespace e2e
