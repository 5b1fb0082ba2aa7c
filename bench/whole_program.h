// What the whole-program benchmarks share: their command line, the folder of the programs they
// start (their own), starting them and reading their CPU time.
#pragma once

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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

// The folder of this program, where pchost and bench_probe are built too; empty if unknown.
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

// Starts a program with its output discarded; `env` entries come before (and so win over) the
// inherited environment.
inline pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
  pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> argv, envp;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    for (char** e = environ; *e; ++e) envp.push_back(*e);
    envp.push_back(nullptr);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    execve(args[0].c_str(), argv.data(), envp.data());
    _exit(127);
  }
  return pid;
}

// utime + stime of a process, in seconds (-1 when it is gone).
inline double cpu_seconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (pid <= 0 || !std::getline(stat, text)) return -1;
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::stoll(field);
    if (i == 15) stime = std::stoll(field);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

inline pid_t first_child(pid_t pid) {
  std::ifstream children("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) +
                         "/children");
  pid_t child = -1;
  children >> child;
  return child;
}

}  // namespace bench
