// A program for the host's tests and benchmarks: runs its arguments as steps on its machine and
// prints what it sees through the console.
//   keys:N       reads N key bytes and prints their codes
//   sleep:MS     sleeps
//   until:MS     waits for a key at most MS milliseconds; prints "key" or "time"
//   now          prints the clock's date and time
//   print:TEXT   prints TEXT
//   stamp:FILE   writes the monotonic clock (nanoseconds) to FILE
//   tone:HZ:MS   sounds a tone
//   run:LINE     runs a command line through the machine's command interpreter
//   signal:N     sends signal N to its own process
//   exit:N       ends with status N
//   spin         runs for ever without a wait or a look at the machine (a task that never unwinds)
#include "tests/support/probe.h"

#include <time.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

int probe_main(pc::Machine& machine, const std::vector<std::string>& args) {
  pc::Console& console = machine.console();
  pc::Clock& clock = machine.clock();
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& step = args[i];
    std::string value = step.find(':') == std::string::npos ? "" : step.substr(step.find(':') + 1);
    if (step.rfind("keys:", 0) == 0) {
      for (int n = std::atoi(value.c_str()); n > 0; --n) console.print("%d ", console.read_byte());
    } else if (step.rfind("sleep:", 0) == 0) {
      clock.sleep_ms(std::atoll(value.c_str()));
    } else if (step.rfind("until:", 0) == 0) {
      bool key = console.wait_key_until(clock.ms() + std::atoll(value.c_str()));
      console.print(key ? "key " : "time ");
    } else if (step == "now") {
      pc::DateTime t = clock.now();
      console.print("%04d-%02d-%02d %02d:%02d:%02d.%02d ", t.year, t.month, t.day, t.hour, t.minute,
                    t.second, t.hundredths);
    } else if (step.rfind("print:", 0) == 0) {
      console.print("%s", value.c_str());
    } else if (step.rfind("stamp:", 0) == 0) {
      timespec now{};
      clock_gettime(CLOCK_MONOTONIC, &now);
      if (FILE* f = std::fopen(value.c_str(), "w")) {
        std::fprintf(f, "%lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
        std::fclose(f);
      }
    } else if (step.rfind("tone:", 0) == 0) {
      unsigned hz = static_cast<unsigned>(std::atoi(value.c_str()));
      unsigned ms = static_cast<unsigned>(std::atoi(value.substr(value.find(':') + 1).c_str()));
      machine.tone(hz, ms);
    } else if (step.rfind("run:", 0) == 0) {
      machine.run_command(value);
    } else if (step.rfind("signal:", 0) == 0) {
      kill(getpid(), std::atoi(value.c_str()));
    } else if (step == "spin") {
      volatile unsigned long turns = 0;
      for (;;) turns = turns + 1;
    } else if (step.rfind("exit:", 0) == 0) {
      return std::atoi(value.c_str());
    } else {
      console.print("probe: unknown step %s\n", step.c_str());
      return 2;
    }
  }
  return 0;
}
