// CPU used by a program while its input statements wait, against the busy poll of the keyboard
// and the clock that the PC's course did. Run by hand: build/bin/bench_input [--seconds=5]
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "runtime/runtime.h"
#include "whole_program.h"

namespace {

double thread_cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

struct Measure {
  double wall;
  double cpu;
};

template <typename Wait>
Measure measure(pc::Machine& machine, Wait wait) {
  double cpu = thread_cpu_seconds();
  int64_t start = machine.clock().ms();
  wait();
  return {static_cast<double>(machine.clock().ms() - start) / 1000.0, thread_cpu_seconds() - cpu};
}

// Types `keys` on the keyboard after `seconds`, from another thread that sleeps meanwhile.
std::thread type_later(pc::Machine& machine, std::string keys, int seconds) {
  return std::thread([&machine, keys, seconds] {
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    machine.keyboard().type(keys);
  });
}

// A host that lets every wait run its course: a key wait sleeps until the typist types.
class QuietHost : public pc::MachineHost {
 public:
  void waiting(pc::WaitKind) override {}
  void display_changed() override {}
  void tone(unsigned, unsigned) override {}
};

void report(const char* what, const Measure& m, const Measure& baseline) {
  double share = m.wall > 0 ? m.cpu / m.wall : 0;
  double base = baseline.wall > 0 ? baseline.cpu / baseline.wall : 0;
  std::printf("  %-38s %6.2f s waited, %.4f s CPU = %7.3f%% of a core; ratio to busy poll %.5f\n",
              what, m.wall, m.cpu, 100 * share, base > 0 ? share / base : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
  std::map<std::string, int> options = {{"seconds", 5}};
  if (!bench::read_options(argc, argv, "bench_input", options)) return 2;
  int seconds = options["seconds"];
  std::unique_ptr<pc::Machine> machine = pc::Machine::create(false, 0);
  QuietHost host;
  machine->set_host(&host);
  course::Runtime rt(*machine);
  FILE* out = std::tmpfile();
  machine->console().redirect_output(fileno(out));
  course::setargs(rt, "-32768,32767,X,K");
  course::DCLNUM(rt, 10);

  pc::Console& console = machine->console();
  pc::Clock& clock = machine->clock();
  Measure baseline = measure(*machine, [&] {
    int64_t deadline = clock.ms() + 1000;
    while (clock.ms() < deadline && !console.key_waiting()) {
    }
  });

  std::printf("bench_input: CPU while input statements wait (%d s each)\n", seconds);
  std::printf("  %-38s %6.2f s waited, %.4f s CPU = %7.3f%% of a core (baseline)\n",
              "busy poll of keyboard and clock", baseline.wall, baseline.cpu,
              100 * baseline.cpu / baseline.wall);
  struct Statement {
    const char* what;
    int (*routine)(course::Runtime&);
    const char* args;
    const char* keys;  // typed after the wait; nullptr: the statement times out
  } statements[] = {
      {"WAITKY \"0,X,Y\" until ENTER", course::WAITKY, "0,X,Y", "\r"},
      {"INPNUM \"X,Y,7,0,1,1,3,Y\" for a digit", course::INPNUM, "X,Y,7,0,1,1,3,Y", "7\r"},
      {"CHOOSE \"1,1,5,X,Y,7,0,N\"", course::CHOOSE, "1,1,5,X,Y,7,0,N", "3\r"},
      {"TIMEKY running out", course::TIMEKY, nullptr, nullptr},
  };
  std::string timed = "X," + std::to_string(seconds) + ",K";
  for (const Statement& s : statements) {
    course::setargs(rt, s.args ? s.args : timed.c_str());
    std::thread typist;
    if (s.keys) typist = type_later(*machine, s.keys, seconds);
    Measure m = measure(*machine, [&] { s.routine(rt); });
    if (typist.joinable()) typist.join();
    report(s.what, m, baseline);
  }
  std::fclose(out);
  return 0;
}
