// The host's costs, measured on whole processes (the host and its program are one process):
//   idle:     CPU time of the host with a program that waits for a key, over a long wait
//             (goal: under 1% of one core)
//   start-up: time from starting the host with the probe task to the probe's first wait (goal:
//             under 20 ms), against the same task run on a machine in this process; and the time
//             from starting pchost with tutor, headless, to tutor's first key wait (goal: at most
//             2 ms)
// With --baseline=HOST:PROBE, the same again on an older host that runs its program as a process
// of its own (HOST [options] -- PROBE steps; tutor is HOST's folder/tutor, run in a copy of
// HOST's folder/../course), beside this build's figures and in proportion.
// Run by hand: build/bin/bench_host [--seconds=10] [--runs=20] [--baseline=BIN|HOST:PROBE]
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
#include "tests/support/probe.h"
#include "whole_program.h"

namespace {

using namespace bench;
namespace fs = std::filesystem;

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

// What is measured on one build: the probe as the host's program, and tutor with its course.
struct Side {
  Subject probe;
  Subject tutor;
  fs::path course;  // the built course, copied for each run
};

struct Idle {
  int status = -1;
  double window = 0, process = -1, loop = 0, program = 0;  // while the program waits
  double wall = 0, total = 0;                              // the whole run, start-up included
};

Idle idle(const Subject& s, int seconds) {
  Idle got;
  double cpu_before = children_cpu();
  int64_t start = now_ns();
  pid_t host = spawn(s.command({"--frontend=none"}, {"until:" + std::to_string(seconds * 1000)}));
  usleep(500000);
  // The host loop is the host's first thread; the rest is the program's, whether threads of the
  // host or a process of its own.
  std::vector<pid_t> tree = process_tree(host);
  auto loop_cpu = [host] {
    auto threads = thread_cpu_seconds(host);
    return threads.count(host) ? threads[host] : 0.0;
  };
  double loop_before = loop_cpu(), process_before = cpu_seconds(tree, true);
  int64_t window_start = now_ns();
  usleep(static_cast<useconds_t>(seconds - 1) * 1000000);
  double loop_after = loop_cpu(), process_after = cpu_seconds(tree, true);
  got.window = static_cast<double>(now_ns() - window_start) / 1e9;
  got.status = wait_for(host);
  got.wall = static_cast<double>(now_ns() - start) / 1e9;
  got.total = children_cpu() - cpu_before;
  if (process_before >= 0 && process_after >= 0) {
    got.process = process_after - process_before;
    got.loop = loop_after - loop_before;
    got.program = got.process - got.loop;
  }
  return got;
}

void print_idle(const Subject& s, const Idle& got) {
  std::printf(
      "  %-7s while waiting (%.2f s, status %d): %.3f ms CPU (%.4f%% of a core): host loop "
      "%.3f ms, program %.3f ms\n",
      s.name.c_str(), got.window, got.status, 1000 * got.process, 100 * got.process / got.window,
      1000 * got.loop, 1000 * got.program);
  std::printf(
      "  %-7s whole run (%.2f s, start-up included): %.3f s CPU (%.3f%% of a core); goal under "
      "1%%\n",
      s.name.c_str(), got.wall, got.total, 100 * got.total / got.wall);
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

struct Startup {
  std::vector<double> hosted, loading;
};

Startup probe_startup(const Subject& s, int runs, const Scratch& scratch) {
  std::string stamp = (scratch.path / "stamp").string();
  std::string keys = (scratch.path / "keys").string();
  std::ofstream(keys) << "q";
  Startup got;
  for (int i = 0; i < runs; ++i) {
    double h = time_to_stamp(
        s.command({"--frontend=none", "--keys=" + keys}, {"stamp:" + stamp, "keys:1"}), stamp);
    if (h >= 0) got.hosted.push_back(h);
  }
  for (int i = 0; i < runs; ++i) {
    int64_t start = now_ns();
    wait_for(spawn({s.host, "--help"}));
    got.loading.push_back(static_cast<double>(now_ns() - start) / 1e6);
  }
  return got;
}

// The probe task on a machine made in this process, to its stamp: the host's own share left out.
std::vector<double> direct_startup(int runs, const Scratch& scratch) {
  std::string stamp = (scratch.path / "stamp").string();
  std::vector<double> direct;
  int null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  for (int i = 0; i < runs; ++i) {
    double d = in_process_to_stamp(stamp, null_fd);
    if (d >= 0) direct.push_back(d);
  }
  ::close(null_fd);
  return direct;
}

void print_startup(const Subject& s, const Startup& got) {
  std::printf(
      "  %-7s host with the probe %.2f ms (max %.2f); of which loading the host and its "
      "libraries (--help, start to end) %.2f ms\n",
      s.name.c_str(), median(got.hosted), maximum(got.hosted), median(got.loading));
}

// One run of tutor headless in `course` with no keys: the milliseconds from the start to each
// snapshot (one a wait; the last is taken at the first key wait, where the keys run out) and to
// the host's end, and its exit status. False when the run could not be watched.
struct TutorRun {
  std::vector<double> snapshots;
  double ended = -1;
  int status = -1;
};

bool run_tutor(const Subject& tutor, const fs::path& course, const fs::path& snapshots,
               const std::string& keys, TutorRun& run) {
  std::error_code ignored;
  fs::remove_all(snapshots, ignored);
  fs::create_directory(snapshots);
  int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  if (watch < 0 || inotify_add_watch(watch, snapshots.c_str(), IN_CLOSE_WRITE) < 0) {
    if (watch >= 0) close(watch);
    return false;
  }
  int64_t start = now_ns();
  pid_t pid = spawn(
      tutor.command({"--frontend=none", "--keys=" + keys, "--snapshots=" + snapshots.string()},
                    {"TUTOR"}),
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

struct TutorStartup {
  bool course = false;
  std::vector<double> first_key_wait, first_wait, ended;
  int waits = 0, failed = 0, last_status = 0;
};

TutorStartup tutor_startup(const Side& side, int runs, const Scratch& scratch) {
  TutorStartup got;
  fs::path course = scratch.path / (side.probe.name + ".course");
  std::error_code error;
  fs::copy(side.course, course, fs::copy_options::recursive, error);
  if (error || !fs::exists(course / "TUTOR.CFG")) return got;
  got.course = true;
  std::string keys = (scratch.path / "EMPTY").string();
  std::ofstream{keys};
  for (int i = 0; i < runs; ++i) {
    TutorRun run;
    if (!run_tutor(side.tutor, course, scratch.path / "snapshots", keys, run) ||
        run.status != 124 || run.snapshots.empty()) {
      ++got.failed;
      got.last_status = run.status;
      continue;
    }
    got.first_wait.push_back(run.snapshots.front());
    got.first_key_wait.push_back(run.snapshots.back());
    got.ended.push_back(run.ended);
    got.waits = static_cast<int>(run.snapshots.size());
  }
  return got;
}

void print_tutor(const Side& side, const TutorStartup& got) {
  const char* name = side.probe.name.c_str();
  if (!got.course) {
    std::printf("  %-7s no course in %s; build the course first\n", name, side.course.c_str());
    return;
  }
  if (got.failed > 0)
    std::printf("  %-7s %d runs did not end with status 124 at a key wait (last status %d)\n", name,
                got.failed, got.last_status);
  if (got.first_key_wait.empty()) return;
  std::printf(
      "  %-7s to the first key wait's snapshot %.2f ms (max %.2f); to the first snapshot %.2f ms "
      "(snapshots up to the key wait: %d); to the end %.2f ms\n",
      name, median(got.first_key_wait), maximum(got.first_key_wait), median(got.first_wait),
      got.waits, median(got.ended));
}

// From starting a program to its end, median of `runs` runs (-1 when it fails).
double start_to_end(const std::vector<std::string>& command, int runs) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    int64_t start = now_ns();
    if (wait_for(spawn(command)) != 0) return -1;
    times.push_back(static_cast<double>(now_ns() - start) / 1e6);
  }
  return median(times);
}

}  // namespace

int main(int argc, char** argv) {
  std::map<std::string, int> options = {{"seconds", 10}, {"runs", 20}};
  Subject baseline;
  if (!bench::read_options(argc, argv, "bench_host", options, &baseline, "bench_probe")) return 2;
  int seconds = options["seconds"], runs = options["runs"];
  std::string bin = bench::own_folder();
  if (bin.empty()) return 1;
  Scratch scratch;
  if (scratch.path.empty()) return 1;
  std::vector<Side> sides = {{{"now", bin + "/bench_probe", "", bin},
                              {"now", bin + "/pchost", "tutor", bin},
                              fs::path(bin).parent_path() / "course"}};
  if (!baseline.host.empty()) {
    fs::path folder = fs::path(baseline.host).parent_path();
    Subject tutor = baseline.bin.empty()
                        ? Subject{baseline.name, baseline.host, (folder / "tutor").string(), ""}
                        : Subject{baseline.name, baseline.bin + "/pchost", "tutor", baseline.bin};
    sides.push_back({baseline, tutor, folder.parent_path() / "course"});
  }
  bool both = sides.size() == 2;

  std::printf("start-up: from starting the host to the program's first wait, median of %d runs\n",
              runs);
  std::vector<Startup> startups;
  for (const Side& side : sides) {
    startups.push_back(probe_startup(side.probe, runs, scratch));
    print_startup(side.probe, startups.back());
  }
  if (both)
    std::printf("  now/before: to the first wait %s, loading %s\n",
                ratio(median(startups[0].hosted), median(startups[1].hosted)).c_str(),
                ratio(median(startups[0].loading), median(startups[1].loading)).c_str());
  std::printf("  the probe task on a machine in this process %.2f ms; goal under 20 ms\n",
              median(direct_startup(runs, scratch)));

  std::printf(
      "tutor start-up: HOST --frontend=none --keys=EMPTY -- tutor TUTOR, median of %d runs; goal "
      "at most 2 ms to the first key wait\n",
      runs);
  std::vector<TutorStartup> tutors;
  for (const Side& side : sides) {
    tutors.push_back(tutor_startup(side, runs, scratch));
    print_tutor(side, tutors.back());
  }
  if (both)
    std::printf("  now/before: to the first key wait %s, to the end %s\n",
                ratio(median(tutors[0].first_key_wait), median(tutors[1].first_key_wait)).c_str(),
                ratio(median(tutors[0].ended), median(tutors[1].ended)).c_str());
  // What any start costs here: the host's own share is what it takes above a C++ hello world.
  // Interleaved, so that a busy machine weighs on each alike; the least of each is the figure
  // least disturbed by other work.
  std::vector<std::vector<double>> key_waits(sides.size());
  std::vector<double> hellos, trues;
  std::string keys = (scratch.path / "EMPTY").string();
  for (int i = 0; i < runs; ++i) {
    for (std::size_t side = 0; side < sides.size(); ++side) {
      TutorRun run;
      fs::path course = scratch.path / (sides[side].probe.name + ".course");
      if (tutors[side].course &&
          run_tutor(sides[side].tutor, course, scratch.path / "snapshots", keys, run) &&
          run.status == 124 && !run.snapshots.empty())
        key_waits[side].push_back(run.snapshots.back());
    }
    hellos.push_back(start_to_end({bin + "/bench_hello"}, 1));
    trues.push_back(start_to_end({"/bin/true"}, 1));
  }
  auto least = [](const std::vector<double>& v) {
    return v.empty() ? -1 : *std::min_element(v.begin(), v.end());
  };
  std::printf(
      "  interleaved, %d runs each, least (median): a C++ hello world (bench_hello) to its end "
      "%.2f ms (%.2f), /bin/true %.2f ms (%.2f)\n",
      runs, least(hellos), median(hellos), least(trues), median(trues));
  for (std::size_t side = 0; side < sides.size(); ++side)
    if (!key_waits[side].empty())
      std::printf(
          "  %-7s tutor to its first key wait %.2f ms (%.2f): %.2f ms above the hello world "
          "(goal: at most 2 ms, and 1 ms above)\n",
          sides[side].probe.name.c_str(), least(key_waits[side]), median(key_waits[side]),
          least(key_waits[side]) - least(hellos));

  std::printf("idle: a program waiting %d s for a key, host --frontend=none\n", seconds);
  std::vector<Idle> idles;
  for (const Side& side : sides) {
    idles.push_back(idle(side.probe, seconds));
    print_idle(side.probe, idles.back());
  }
  if (both)
    std::printf("  now/before: while waiting %s, whole run %s\n",
                ratio(idles[0].process, idles[1].process).c_str(),
                ratio(idles[0].total, idles[1].total).c_str());
  return 0;
}
