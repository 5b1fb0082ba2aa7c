// pchost's costs, measured on whole processes:
//   idle:    CPU time of pchost and of a program that waits for a key, over a long wait
//            (goal: under 1% of one core together)
//   start-up: time from starting pchost to the program's first wait (goal: under 20 ms),
//            against the same program started directly on a machine (the baseline)
// Run by hand: build/bin/bench_host [--seconds=10] [--runs=20]
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pc/pc.h"
#include "whole_program.h"


namespace {

using namespace bench;

std::string g_bin;  // the folder of pchost and bench_probe

int wait_for(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

double children_cpu() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void idle(int seconds) {
  double cpu_before = children_cpu();
  std::string wait = "until:" + std::to_string(seconds * 1000);
  int64_t start = now_ns();
  pid_t host = spawn({g_bin + "/pchost", "--frontend=none", "--", g_bin + "/bench_probe", wait});
  usleep(500000);
  pid_t program = first_child(host);
  double host_before = cpu_seconds(host), program_before = cpu_seconds(program);
  int64_t window_start = now_ns();
  usleep(static_cast<useconds_t>(seconds - 1) * 1000000);
  double host_after = cpu_seconds(host), program_after = cpu_seconds(program);
  double window = static_cast<double>(now_ns() - window_start) / 1e9;
  int status = wait_for(host);
  double wall = static_cast<double>(now_ns() - start) / 1e9;
  double total = children_cpu() - cpu_before;
  std::printf("idle: a program waiting %d s for a key under pchost --frontend=none (status %d)\n",
              seconds, status);
  std::printf(
      "  while waiting (%.2f s): pchost %.3f s CPU (%.3f%% of a core), program %.3f s "
      "(%.3f%%)\n",
      window, host_after - host_before, 100 * (host_after - host_before) / window,
      program_after - program_before, 100 * (program_after - program_before) / window);
  std::printf(
      "  whole run (%.2f s, start-up included): %.3f s CPU together (%.3f%% of a core); "
      "goal under 1%%\n",
      wall, total, 100 * total / wall);
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Milliseconds from starting `args` to the probe's stamp, the step before its first wait.
double time_to_stamp(const std::vector<std::string>& args, const std::string& stamp,
                     const std::vector<std::string>& env = {}) {
  std::remove(stamp.c_str());
  int64_t start = now_ns();
  pid_t pid = spawn(args, env);
  wait_for(pid);
  std::ifstream file(stamp);
  long long stamped = 0;
  if (!(file >> stamped)) return -1;
  return static_cast<double>(stamped - start) / 1e6;
}

void startup(int runs) {
  std::string stamp = "/tmp/bench_host_stamp." + std::to_string(getpid());
  std::string keys = stamp + ".keys";
  std::ofstream(keys) << "q";
  std::vector<double> hosted, direct;
  auto machine = pc::Machine::create(false, 0);
  std::vector<std::string> env = machine->child_environment();
  for (int i = 0; i < runs; ++i) {
    hosted.push_back(time_to_stamp({g_bin + "/pchost", "--frontend=none", "--keys=" + keys, "--",
                                    g_bin + "/bench_probe", "stamp:" + stamp, "keys:1"},
                                   stamp));
    direct.push_back(
        time_to_stamp({g_bin + "/bench_probe", "stamp:" + stamp, "until:0"}, stamp, env));
  }
  std::vector<double> loading;
  for (int i = 0; i < runs; ++i) {
    int64_t start = now_ns();
    wait_for(spawn({g_bin + "/pchost", "--help"}));
    loading.push_back(static_cast<double>(now_ns() - start) / 1e6);
  }
  std::remove(stamp.c_str());
  std::remove(keys.c_str());
  double h = median(hosted), d = median(direct);
  std::printf("start-up: from starting pchost to the program's first wait, median of %d runs\n",
              runs);
  std::printf(
      "  under pchost %.2f ms (max %.2f), started directly on a machine %.2f ms; "
      "ratio %.2f; goal under 20 ms\n",
      h, *std::max_element(hosted.begin(), hosted.end()), d, d > 0 ? h / d : 0.0);
  std::printf(
      "  of which loading pchost and its libraries (pchost --help, start to end): %.2f ms\n",
      median(loading));
}

}  // namespace

int main(int argc, char** argv) {
  std::map<std::string, int> options = {{"seconds", 10}, {"runs", 20}};
  if (!bench::read_options(argc, argv, "bench_host", options)) return 2;
  int seconds = options["seconds"], runs = options["runs"];
  g_bin = bench::own_folder();
  if (g_bin.empty()) return 1;
  startup(runs);
  idle(seconds);
  return 0;
}
