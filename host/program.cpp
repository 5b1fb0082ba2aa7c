#include "host/program.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "pc/pc.h"

namespace host {

namespace {

std::string name_of(const std::string& entry) { return entry.substr(0, entry.find('=')); }

void set_entry(std::vector<std::string>& env, const std::string& entry) {
  std::string name = name_of(entry);
  for (std::string& existing : env)
    if (name_of(existing) == name) {
      existing = entry;
      return;
    }
  env.push_back(entry);
}

const std::string* find_entry(const std::vector<std::string>& env, const std::string& name) {
  for (const std::string& entry : env)
    if (name_of(entry) == name) return &entry;
  return nullptr;
}

// execvp with the PATH of `env` rather than of this process.
void exec_on_path(const std::vector<std::string>& argv, char** args, char** envp,
                  const std::vector<std::string>& env) {
  const std::string& program = argv[0];
  if (program.find('/') != std::string::npos) {
    execve(program.c_str(), args, envp);
    return;
  }
  const std::string* path_entry = find_entry(env, "PATH");
  std::string path = path_entry ? path_entry->substr(5) : "/usr/local/bin:/usr/bin:/bin";
  int first_error = ENOENT;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    std::string dir = path.substr(start, end - start);
    std::string candidate = (dir.empty() ? "." : dir) + "/" + program;
    execve(candidate.c_str(), args, envp);
    if (errno != ENOENT && errno != ENOTDIR && first_error == ENOENT) first_error = errno;
    start = end + 1;
  }
  errno = first_error;
}

}  // namespace

std::vector<std::string> program_environment(const ProgramEnvironment& parts) {
  std::vector<std::string> env;
  for (const std::string& entry : parts.inherited)
    if (entry.find('=') != std::string::npos) env.push_back(entry);
  for (const std::string& entry : parts.machine) set_entry(env, entry);
  for (const auto& [letter, folder] : parts.drives)
    set_entry(env, std::string("PC_DRIVE_") + letter + "=" + folder);
  if (!parts.printer.empty()) set_entry(env, "PC_PRN=" + parts.printer);
  if (!parts.bin_dir.empty()) {
    const std::string* path = find_entry(env, "PATH");
    std::string rest = path ? path->substr(5) : "/usr/local/bin:/usr/bin:/bin";
    set_entry(env, "PATH=" + parts.bin_dir + (rest.empty() ? "" : ":" + rest));
  }
  return env;
}

Started start_program(const std::vector<std::string>& argv,
                      const std::vector<std::string>& environment, int console_fd,
                      const sigset_t& signal_mask) {
  Started started;
  if (argv.empty()) {
    started.error = "no program";
    return started;
  }
  std::vector<char*> args, envp;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);

  pc::Spawned child = pc::spawn([&] {
    for (int s = 1; s < NSIG; ++s) signal(s, SIG_DFL);
    sigprocmask(SIG_SETMASK, &signal_mask, nullptr);
    if (setsid() < 0 || ioctl(console_fd, TIOCSCTTY, 0) < 0 || dup2(console_fd, 0) < 0 ||
        dup2(console_fd, 1) < 0 || dup2(console_fd, 2) < 0)
      return errno;
    exec_on_path(argv, args.data(), envp.data(), environment);
    return errno;
  });
  if (child.pid < 0) {
    started.error = std::string("fork: ") + std::strerror(child.error);
    return started;
  }
  started.pid = child.pid;
  if (child.error != 0) {
    started.exec_error = child.error;
    started.error = argv[0] + ": " + std::strerror(child.error);
  }
  return started;
}

std::string executable_dir() {
  char self[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return {};
  std::string path(self, static_cast<std::size_t>(length));
  return path.substr(0, path.rfind('/'));
}

}  // namespace host
