// The host's costs, measured on whole processes (the host and its program are one process):
//   idle:     CPU time of the host with a program that waits for a key, over a long wait
//             (goal: under 1% of one core)
//   start-up: time from starting the host with the probe task to the probe's first wait (goal:
//             under 20 ms), against the same task run on a machine in this process; and the time
//             from starting pchost with tutor, headless, to tutor's first key wait (goal: at most
//             2 ms)
// Run by hand: build/bin/bench_host [--seconds=10] [--runs=20]
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pc/pc.h"
#include "tests/host/probe.h"
#include "whole_program.h"

namespace {

using namespace bench;
namespace fs = std::filesystem;

std::string g_bin;  // the folder of pchost and bench_probe

double children_cpu() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double median(std::vector<double> v) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double maximum(const std::vector<double>& v) {
  return v.empty() ? -1 : *std::max_element(v.begin(), v.end());
}

// A scratch folder of this run, removed at the end.
struct Scratch {
  fs::path path;
  Scratch() {
    char pattern[] = "/tmp/bench_host.XXXXXX";
    if (mkdtemp(pattern) != nullptr) path = pattern;
  }
  ~Scratch() {
    std::error_code ignored;
    if (!path.empty()) fs::remove_all(path, ignored);
  }
};

void idle(int seconds) {
  double cpu_before = children_cpu();
  std::string wait = "until:" + std::to_string(seconds * 1000);
  int64_t start = now_ns();
  pid_t host = spawn({g_bin + "/bench_probe", "--frontend=none", "--", wait});
  usleep(500000);
  // The host loop is the process's first thread; the rest is the program's.
  auto split = [host](double& loop, double& program) {
    loop = program = 0;
    for (const auto& [tid, cpu] : thread_cpu_seconds(host)) (tid == host ? loop : program) += cpu;
  };
  double loop_before = 0, program_before = 0, loop_after = 0, program_after = 0;
  split(loop_before, program_before);
  double process_before = cpu_seconds(host);
  int64_t window_start = now_ns();
  usleep(static_cast<useconds_t>(seconds - 1) * 1000000);
  split(loop_after, program_after);
  double process_after = cpu_seconds(host);
  double window = static_cast<double>(now_ns() - window_start) / 1e9;
  int status = wait_for(host);
  double wall = static_cast<double>(now_ns() - start) / 1e9;
  double total = children_cpu() - cpu_before;
  std::printf("idle: a program waiting %d s for a key, host --frontend=none (status %d)\n", seconds,
              status);
  double process = process_after - process_before;
  std::printf(
      "  while waiting (%.2f s): host process %.3f s CPU (%.3f%% of a core): host loop %.3f s, "
      "program thread %.3f s\n",
      window, process, 100 * process / window, loop_after - loop_before,
      program_after - program_before);
  std::printf(
      "  whole run (%.2f s, start-up included): %.3f s CPU (%.3f%% of a core); goal under 1%%\n",
      wall, total, 100 * total / wall);
}

// Milliseconds from starting `args` to the probe's stamp, the step before its first wait.
double time_to_stamp(const std::vector<std::string>& args, const std::string& stamp) {
  std::remove(stamp.c_str());
  int64_t start = now_ns();
  pid_t pid = spawn(args);
  wait_for(pid);
  std::ifstream file(stamp);
  long long stamped = 0;
  if (!(file >> stamped)) return -1;
  return static_cast<double>(stamped - start) / 1e6;
}

// The same from making a machine in this process to the stamp of the probe task run on it.
double in_process_to_stamp(const std::string& stamp, int null_fd) {
  std::remove(stamp.c_str());
  int64_t start = now_ns();
  auto machine = pc::Machine::create(false, 0);
  machine->console().redirect_output(null_fd);
  machine->run_task({"PROBE", &probe_main}, {"PROBE", "stamp:" + stamp, "until:0"});
  std::ifstream file(stamp);
  long long stamped = 0;
  if (!(file >> stamped)) return -1;
  return static_cast<double>(stamped - start) / 1e6;
}

void probe_startup(int runs, const Scratch& scratch) {
  std::string stamp = (scratch.path / "stamp").string();
  std::string keys = (scratch.path / "keys").string();
  std::ofstream(keys) << "q";
  std::vector<double> hosted, direct, loading;
  int null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  for (int i = 0; i < runs; ++i) {
    double h = time_to_stamp({g_bin + "/bench_probe", "--frontend=none", "--keys=" + keys, "--",
                              "stamp:" + stamp, "keys:1"},
                             stamp);
    double d = in_process_to_stamp(stamp, null_fd);
    if (h >= 0) hosted.push_back(h);
    if (d >= 0) direct.push_back(d);
  }
  ::close(null_fd);
  for (int i = 0; i < runs; ++i) {
    int64_t start = now_ns();
    wait_for(spawn({g_bin + "/bench_probe", "--help"}));
    loading.push_back(static_cast<double>(now_ns() - start) / 1e6);
  }
  std::printf("start-up: from starting the host to the program's first wait, median of %d runs\n",
              runs);
  std::printf(
      "  host with the probe task %.2f ms (max %.2f); the task on a machine in this process "
      "%.2f ms; goal under 20 ms\n",
      median(hosted), maximum(hosted), median(direct));
  std::printf("  of which loading the host and its libraries (--help, start to end): %.2f ms\n",
              median(loading));
}

// One run of tutor headless in `course` with no keys: the milliseconds from the start to each
// snapshot (one a wait; the last is taken at the first key wait, where the keys run out) and to
// the host's end, and its exit status. False when the run could not be watched.
struct TutorRun {
  std::vector<double> snapshots;
  double ended = -1;
  int status = -1;
};

bool run_tutor(const fs::path& course, const fs::path& snapshots, const std::string& keys,
               TutorRun& run) {
  std::error_code ignored;
  fs::remove_all(snapshots, ignored);
  fs::create_directory(snapshots);
  int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  if (watch < 0 || inotify_add_watch(watch, snapshots.c_str(), IN_CLOSE_WRITE) < 0) {
    if (watch >= 0) close(watch);
    return false;
  }
  int64_t start = now_ns();
  pid_t pid = spawn({g_bin + "/pchost", "--frontend=none", "--keys=" + keys,
                     "--snapshots=" + snapshots.string(), "--", "tutor", "TUTOR"},
                    {}, course.string());
  int exited = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (exited < 0) {
    kill(pid, SIGKILL);
    wait_for(pid);
    close(watch);
    return false;
  }
  auto since_start = [start] { return static_cast<double>(now_ns() - start) / 1e6; };
  bool watching = true;
  while (watching) {
    pollfd fds[] = {{watch, POLLIN, 0}, {exited, POLLIN, 0}};
    if (poll(fds, 2, 20000) <= 0) break;  // stuck: given up
    if (fds[0].revents & POLLIN) {
      double at = since_start();
      alignas(inotify_event) char events[4096];
      ssize_t got = 0;
      while ((got = read(watch, events, sizeof events)) > 0)
        for (ssize_t i = 0; i < got;) {
          const auto* event = reinterpret_cast<const inotify_event*>(events + i);
          run.snapshots.push_back(at);
          i += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    if (fds[1].revents & POLLIN) {
      run.ended = since_start();
      watching = false;
    }
  }
  if (watching) kill(pid, SIGKILL);
  run.status = wait_for(pid);
  close(exited);
  close(watch);
  return !watching;
}

void tutor_startup(int runs, const Scratch& scratch) {
  fs::path built = fs::path(g_bin).parent_path() / "course";
  fs::path course = scratch.path / "course";
  std::error_code error;
  fs::copy(built, course, fs::copy_options::recursive, error);
  if (error || !fs::exists(course / "TUTOR.CFG")) {
    std::printf("tutor start-up: no course in %s; build the course first\n", built.c_str());
    return;
  }
  std::string keys = (scratch.path / "EMPTY").string();
  std::ofstream{keys};
  std::vector<double> first_key_wait, first_wait, ended;
  int waits = 0, failed = 0, last_status = 0;
  for (int i = 0; i < runs; ++i) {
    TutorRun run;
    if (!run_tutor(course, scratch.path / "snapshots", keys, run) || run.status != 124 ||
        run.snapshots.empty()) {
      ++failed;
      last_status = run.status;
      continue;
    }
    first_wait.push_back(run.snapshots.front());
    first_key_wait.push_back(run.snapshots.back());
    ended.push_back(run.ended);
    waits = static_cast<int>(run.snapshots.size());
  }
  std::printf(
      "tutor start-up: pchost --frontend=none --keys=EMPTY -- tutor TUTOR, median of %d runs\n",
      runs);
  if (failed > 0)
    std::printf("  %d runs did not end with status 124 at a key wait (last status %d)\n", failed,
                last_status);
  if (first_key_wait.empty()) return;
  std::printf("  to the first key wait's snapshot %.2f ms (max %.2f); goal at most 2 ms\n",
              median(first_key_wait), maximum(first_key_wait));
  std::printf(
      "  to the first snapshot %.2f ms (snapshots up to the key wait: %d); to the end %.2f ms\n",
      median(first_wait), waits, median(ended));
}

}  // namespace

int main(int argc, char** argv) {
  std::map<std::string, int> options = {{"seconds", 10}, {"runs", 20}};
  if (!bench::read_options(argc, argv, "bench_host", options)) return 2;
  int seconds = options["seconds"], runs = options["runs"];
  g_bin = bench::own_folder();
  if (g_bin.empty()) return 1;
  Scratch scratch;
  if (scratch.path.empty()) return 1;
  probe_startup(runs, scratch);
  tutor_startup(runs, scratch);
  idle(seconds);
  return 0;
}
