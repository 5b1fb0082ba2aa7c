// Key services: reading keys (with the key log and the demonstration click), the keyboard test,
// discarding typed-ahead keys, the speaker tones, and the trapped-key table.
#include <cstdint>

#include "runtime/runtime.h"

namespace course {
namespace {

// The PC's busy-wait loops counted about 2.5 microseconds a count.
constexpr double kMicrosecondsPerCount = 2.5;
constexpr int kPauseCounts = 2000;

// Return codes of the fifteen slots, in the order the table keeps them.
constexpr int kSlotCodes[15] = {-1, -2, -3, -4, -5, -6, -7, -8, -9, -10, -11, -12, -27, -73, -81};
constexpr int kOrdinaryKeySlot = 12;

// The keyboard is gone (the machine's host ended): nothing can answer a key wait.
constexpr int kNoKeyboardStatus = 255;

}  // namespace

int read_key(Runtime& rt) {
  int c = rt.console.read_byte();
  if (c < 0 && !rt.console.input_is_console()) {
    // Recorded keys used up: the keyboard answers from here on.
    rt.console.redirect_input(-1);
    c = rt.console.read_byte();
  }
  if (c < 0) exit_program(rt, kNoKeyboardStatus);
  c &= 0xFF;
  if (rt.config.run_mode == 'L') {
    char byte = static_cast<char>(c);
    rt.console.write(&byte, 1);
  } else if (rt.config.run_mode == 'D') {
    tone(rt, 1350, 5);
    rt.machine.clock().sleep_ms(
        static_cast<int64_t>(kPauseCounts * kMicrosecondsPerCount / 1000.0 + 0.5));
  }
  return c;
}

bool key_waiting(Runtime& rt) { return rt.console.key_waiting(); }

void flush_keys(Runtime& rt) {
  // Discarded keys are no answers: they are neither logged nor clicked, so that a recorded run
  // replays key for key. Recorded keys come from standard input and stay; the keys typed ahead
  // wait on the keyboard itself.
  bool from_console = rt.console.input_is_console();
  pc::Keyboard& keyboard = rt.machine.keyboard();
  while (key_waiting(rt)) {
    if (from_console) {
      int c = rt.console.read_byte();
      if (c < 0) return;
      if (c == 0) rt.console.read_byte();
    } else if (keyboard.take_byte() < 0) {
      return;
    }
  }
}

void tone(Runtime& rt, int half_period, int cycles) {
  if (half_period <= 0 || cycles <= 0) return;
  double period_us = 2.0 * half_period * kMicrosecondsPerCount;
  unsigned hz = static_cast<unsigned>(1e6 / period_us + 0.5);
  double ms = cycles * period_us / 1000.0;
  unsigned duration = ms >= 4e9 ? 4000000000u : static_cast<unsigned>(ms + 0.5);
  rt.machine.tone(hz == 0 ? 1 : hz, duration == 0 ? 1 : duration);
}

void error_beep(Runtime& rt) {
  rt.machine.tell(pc::NoticeKind::Refused, "not accepted");
  tone(rt, 50, 1000);
}

void alert_beep(Runtime& rt) {
  rt.beep_untold = rt.machine.listening();
  tone(rt, 50, 1000);
}

int trap_key(Runtime& rt, int first) {
  const int16_t* slots = rt.traps.slot;
  if (first != 0) {
    int slot = slots[kOrdinaryKeySlot];
    return slot != 0 && slot == first ? kSlotCodes[kOrdinaryKeySlot] : first;
  }
  int scan = read_key(rt);
  for (int k = 0; k < 15; ++k) {
    if (k != kOrdinaryKeySlot && slots[k] != 0 && slots[k] == scan) return kSlotCodes[k];
  }
  return scan;
}

void input_prologue(Runtime& rt) {
  if (rt.beep_untold) rt.machine.tell(pc::NoticeKind::Refused, "not accepted");
  rt.beep_untold = false;
  const CourseConfig& config = rt.config;
  if (config.run_mode == 'D') delay_hundredths(rt, config.demo_delay);
  if (config.type_ahead == 'N') flush_keys(rt);
}

}  // namespace course
