// What the whole-program benchmarks share: their command line, the folder of the programs they
// start (their own), the command that starts a host with its program, starting it, waiting for it
// and reading the CPU time of it and of every process under it.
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

#include "libs/posix_files/posix_files.h"

extern char** environ;

namespace bench {

// What a benchmark starts: a host, its options, "--", then its program (none when the host runs a
// task of its own, as the current build's probes do) and the program's arguments.
struct Subject {
  std::string name;  // in the report and in the names of scratch files
  std::string host;
  std::string program;
  std::string bin;  // the build's folder of programs (pchost beside the probe), when known
  std::vector<std::string> command(const std::vector<std::string>& options,
                                   const std::vector<std::string>& args) const {
    std::vector<std::string> words = {host};
    words.insert(words.end(), options.begin(), options.end());
    words.push_back("--");
    if (!program.empty()) words.push_back(program);
    words.insert(words.end(), args.begin(), args.end());
    return words;
  }
};

// Reads --NAME=N options into `values` (each at least 1, or 2 for seconds) and, when `baseline` is
// given, --baseline=HOST:PROBE or --baseline=BIN (another build's bin folder, its `probe` run as
// this build's is) into it (named "before"); false after a usage line for anything else.
inline bool read_options(int argc, char** argv, const char* program,
                         std::map<std::string, int>& values, Subject* baseline = nullptr,
                         const std::string& probe = {}) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    std::size_t equals = arg.find('=');
    if (baseline && arg.rfind("--baseline=", 0) == 0) {
      std::string pair = arg.substr(equals + 1);
      if (!probe.empty() && std::filesystem::is_directory(pair) &&
          access((pair + "/" + probe).c_str(), X_OK) == 0) {
        *baseline = {"before", pair + "/" + probe, "", pair};
        continue;
      }
      std::size_t colon = pair.find(':');
      if (colon != std::string::npos && access(pair.substr(0, colon).c_str(), X_OK) == 0 &&
          access(pair.substr(colon + 1).c_str(), X_OK) == 0) {
        *baseline = {"before", pair.substr(0, colon), pair.substr(colon + 1), ""};
        continue;
      }
      std::fprintf(stderr, "%s: --baseline=HOST:PROBE wants two programs, got %s\n", program,
                   pair.c_str());
      return false;
    }
    auto known = arg.rfind("--", 0) == 0 && equals != std::string::npos
                     ? values.find(arg.substr(2, equals - 2))
                     : values.end();
    if (known == values.end()) {
      std::string usage;
      for (const auto& [name, value] : values)
        usage += " [--" + name + "=" + std::to_string(value) + "]";
      if (baseline)
        usage += probe.empty() ? " [--baseline=HOST:PROBE]" : " [--baseline=BIN|HOST:PROBE]";
      std::fprintf(stderr, "usage: %s%s\n", program, usage.c_str());
      return false;
    }
    known->second =
        std::max(known->first == "seconds" ? 2 : 1, std::atoi(arg.c_str() + equals + 1));
  }
  return true;
}

// `now` against `before` as "0.42x", or "-" where either is missing or `before` is nothing.
inline std::string ratio(double now, double before) {
  if (now < 0 || before <= 0) return "-";
  char text[32];
  std::snprintf(text, sizeof text, "%.2fx", now / before);
  return text;
}

// The folder of this program, where pchost and the host programs are built too; empty if
// unknown.
using posix_files::own_folder;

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

// The CPU time of each thread of a process in seconds, by thread id: the scheduler's own count,
// finer than the clock ticks of /proc/PID/stat, which stand in where the kernel keeps no count.
inline std::map<pid_t, double> thread_cpu_seconds(pid_t pid) {
  std::map<pid_t, double> threads;
  if (pid <= 0) return threads;
  std::string folder = "/proc/" + std::to_string(pid) + "/task";
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    pid_t tid = static_cast<pid_t>(std::atoi(entry.path().filename().c_str()));
    std::ifstream schedstat(entry.path() / "schedstat");
    double ns = 0;
    double cpu = schedstat >> ns ? ns / 1e9 : stat_cpu_seconds(entry.path().string() + "/stat");
    if (tid > 0 && cpu >= 0) threads[tid] = cpu;
  }
  return threads;
}

// A process and every process under it: a host and its program, where that is a process of its
// own.
inline std::vector<pid_t> process_tree(pid_t root) {
  std::multimap<pid_t, pid_t> children;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    pid_t pid = static_cast<pid_t>(std::atoi(entry.path().filename().c_str()));
    std::ifstream stat(entry.path() / "stat");
    std::string text;
    if (pid <= 0 || !std::getline(stat, text) || text.rfind(')') == std::string::npos) continue;
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string state;
    pid_t parent = 0;
    if (fields >> state >> parent) children.emplace(parent, pid);
  }
  std::vector<pid_t> tree = {root};
  for (std::size_t i = 0; i < tree.size(); ++i) {
    auto [first, last] = children.equal_range(tree[i]);
    for (auto child = first; child != last; ++child) tree.push_back(child->second);
  }
  return tree;
}

// The CPU time of all of `processes` in seconds, from the scheduler's count (`precise`) or from
// /proc/PID/stat; -1 when one of them is gone.
inline double cpu_seconds(const std::vector<pid_t>& processes, bool precise) {
  double total = 0;
  for (pid_t pid : processes) {
    double cpu = -1;
    if (precise) {
      auto threads = thread_cpu_seconds(pid);
      if (!threads.empty()) cpu = 0;
      for (const auto& [tid, seconds] : threads) cpu += seconds;
    } else {
      cpu = cpu_seconds(pid);
    }
    if (cpu < 0) return -1;
    total += cpu;
  }
  return total;
}

}  // namespace bench
