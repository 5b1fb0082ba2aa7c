// Sleeping on the program thread while the host runs beside it on another: a condition variable
// that a typed key or a halt wakes.
#include <chrono>

#include "pc/pc.h"

namespace pc {

void Machine::wake_sleeper() { wake_.notify_all(); }

void Machine::sleep_until(int64_t deadline_ms, bool wake_on_key) {
  if (inputs_.replaying()) {
    check_halted();
    return;
  }
  std::unique_lock lock(mutex_);
  auto done = [&] { return halted() || (wake_on_key && !keyboard_->queue_.empty()); };
  if (deadline_ms < 0) {
    wake_.wait(lock, done);
  } else {
    auto deadline = std::chrono::steady_clock::time_point(std::chrono::milliseconds(deadline_ms));
    wake_.wait_until(lock, deadline, done);
  }
  lock.unlock();
  check_halted();
}

}  // namespace pc
