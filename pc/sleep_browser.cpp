// Sleeping in a browser page, where the program and the page share one thread: the program is
// suspended (Asyncify) on a promise that a deadline or wake_sleeper() resolves, and the page runs
// meanwhile. No timer runs while nothing is due.
#include <emscripten.h>

#include <algorithm>
#include <chrono>

#include "pc/pc.h"

namespace pc {
namespace {

// clang-format off
EM_ASYNC_JS(void, suspend_until_woken, (int timeout_ms), {
  await new Promise(resolve => {
    const timer = timeout_ms >= 0 ? setTimeout(() => wake(), timeout_ms) : null;
    function wake() {
      if (timer !== null) clearTimeout(timer);
      Module["machineWake"] = null;
      resolve();
    }
    Module["machineWake"] = wake;
  });
});

EM_JS(void, wake_suspended, (), {
  if (Module["machineWake"]) Module["machineWake"]();
});
// clang-format on

}  // namespace

void Machine::wake_sleeper() { wake_suspended(); }

void Machine::sleep_until(int64_t deadline_ms, bool wake_on_key) {
  if (inputs_.replaying()) {
    check_halted();
    return;
  }
  auto done = [&] { return halted() || (wake_on_key && !keyboard_->queue_.empty()); };
  while (!done()) {
    int timeout = -1;
    if (deadline_ms >= 0) {
      // The deadline is on the monotonic clock, as steady_clock is.
      auto now = std::chrono::steady_clock::now().time_since_epoch();
      int64_t left =
          deadline_ms - std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
      if (left <= 0) break;
      timeout = static_cast<int>(std::min<int64_t>(left, 1 << 30));
    }
    suspend_until_woken(timeout);
  }
  check_halted();
}

}  // namespace pc
