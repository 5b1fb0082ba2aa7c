// What the whole-program benchmarks share: their command line, the folder of the programs they
// start (their own), starting them, waiting for them and reading their CPU time.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace bench {

// Reads --NAME=N options into `values` (each at least 1, or 2 for seconds); false after a usage
// line for anything else.
inline bool read_options(int argc, char** argv, const char* program,
                         std::map<std::string, int>& values) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    std::size_t equals = arg.find('=');
    auto known = arg.rfind("--", 0) == 0 && equals != std::string::npos
                     ? values.find(arg.substr(2, equals - 2))
                     : values.end();
    if (known == values.end()) {
      std::string usage;
      for (const auto& [name, value] : values)
        usage += " [--" + name + "=" + std::to_string(value) + "]";
      std::fprintf(stderr, "usage: %s%s\n", program, usage.c_str());
      return false;
    }
    known->second =
        std::max(known->first == "seconds" ? 2 : 1, std::atoi(arg.c_str() + equals + 1));
  }
  return true;
}

// The folder of this program, where pchost and the host programs are built too; empty if
// unknown.
inline std::string own_folder() {
  char self[4096];
  ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return {};
  std::string path(self, static_cast<std::size_t>(length));
  return path.substr(0, path.rfind('/'));
}

inline int64_t now_ns() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Starts a program with its output discarded, in `folder` (empty: this one); `env` entries come
// before (and so win over) the inherited environment.
inline pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
                   const std::string& folder = {}) {
  std::vector<char*> argv, envp;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  for (char** e = environ; *e; ++e) envp.push_back(*e);
  envp.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(127);
    execve(args[0].c_str(), argv.data(), envp.data());
    _exit(127);
  }
  return pid;
}

// The exit status of a started program (128 + the signal that ended it).
inline int wait_for(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// utime + stime from a /proc stat file, in seconds (-1 when it is gone).
inline double stat_cpu_seconds(const std::string& stat_path) {
  std::ifstream stat(stat_path);
  std::string text;
  if (!std::getline(stat, text)) return -1;
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::stoll(field);
    if (i == 15) stime = std::stoll(field);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// utime + stime of a process, in seconds (-1 when it is gone).
inline double cpu_seconds(pid_t pid) {
  if (pid <= 0) return -1;
  return stat_cpu_seconds("/proc/" + std::to_string(pid) + "/stat");
}

// utime + stime of each thread of a process, by thread id.
inline std::map<pid_t, double> thread_cpu_seconds(pid_t pid) {
  std::map<pid_t, double> threads;
  if (pid <= 0) return threads;
  std::string folder = "/proc/" + std::to_string(pid) + "/task";
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    pid_t tid = static_cast<pid_t>(std::atoi(entry.path().filename().c_str()));
    double cpu = stat_cpu_seconds(entry.path().string() + "/stat");
    if (tid > 0 && cpu >= 0) threads[tid] = cpu;
  }
  return threads;
}

}  // namespace bench
