// A host that holds a wait for time (speech reading the screen) takes none of the wait's time:
// the PC's clock stands still while it holds, and the wait runs its whole length after.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "pc/pc.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

constexpr int kHoldMs = 300, kWaitMs = 100;

class HoldingHost : public pc::MachineHost {
 public:
  void waiting(pc::WaitKind kind) override {
    if (kind != pc::WaitKind::Key) std::this_thread::sleep_for(milliseconds(kHoldMs));
  }
  void display_changed() override {}
  void tone(unsigned, unsigned) override {}
};

TEST(ClockHold, AHeldWaitForTimeKeepsItsTimeForAfterTheHold) {
  auto machine = pc::Machine::create(false, 0);
  HoldingHost host;
  machine->set_host(&host);
  pc::Clock& clock = machine->clock();
  const struct {
    const char* wait;
    std::function<void()> run;
  } waits[] = {
      {"sleep", [&] { clock.sleep_ms(kWaitMs); }},
      {"key or time", [&] { EXPECT_FALSE(machine->keyboard().wait_until(clock.ms() + kWaitMs)); }},
  };
  for (const auto& w : waits) {
    SCOPED_TRACE(w.wait);
    auto wall = steady_clock::now();
    int64_t pc_start = clock.ms();
    w.run();
    int64_t pc_passed = clock.ms() - pc_start;
    auto wall_passed = std::chrono::duration_cast<milliseconds>(steady_clock::now() - wall).count();
    // The clock counts whole milliseconds: a wait may end up to one early.
    EXPECT_GE(wall_passed, kHoldMs + kWaitMs - 1) << "the wait ran its time after the hold";
    EXPECT_GE(pc_passed, kWaitMs);
    // Time the machine is kept from running (a busy system) passes on both clocks; the hold's
    // only on the wall's (up to a millisecond of each clock's rounding apart).
    EXPECT_LE(pc_passed, wall_passed - kHoldMs + 2) << "the hold passed on the PC's clock";
  }
  machine->set_host(nullptr);
}

}  // namespace
