// The PC's clock: the host's real clock, or a virtual one that moves only when a program waits
// for time. The virtual date is kept as seconds since 1970 of the machine's local wall clock and
// read with gmtime, so the time zone of the host never shifts it.
#include <time.h>

#include <cerrno>

#include "pc/pc.h"

namespace pc {

namespace {

int64_t monotonic_ms() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

DateTime from_tm(const tm& t, int hundredths) {
  return DateTime{t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour,
                  t.tm_min,         t.tm_sec,     hundredths};
}

}  // namespace

Clock::Clock(Machine& machine) : machine_(machine) {}

bool Clock::is_virtual() const {
  return (machine_.block().host_flags.load() & kHostVirtualClock) != 0;
}

DateTime Clock::now() {
  tm parts{};
  if (is_virtual()) {
    int64_t elapsed = machine_.block().virtual_ms.load();
    time_t seconds = static_cast<time_t>(machine_.block().virtual_epoch + elapsed / 1000);
    gmtime_r(&seconds, &parts);
    return from_tm(parts, static_cast<int>(elapsed % 1000 / 10));
  }
  timespec real{};
  clock_gettime(CLOCK_REALTIME, &real);
  localtime_r(&real.tv_sec, &parts);
  return from_tm(parts, static_cast<int>(real.tv_nsec / 10000000));
}

int64_t Clock::ms() { return is_virtual() ? machine_.block().virtual_ms.load() : monotonic_ms(); }

void Clock::advance_to(int64_t deadline_ms) {
  auto& clock = machine_.block().virtual_ms;
  int64_t current = clock.load();
  while (current < deadline_ms && !clock.compare_exchange_weak(current, deadline_ms)) {
  }
}

void Clock::sleep_ms(int64_t ms) {
  if (ms <= 0) return;
  if (is_virtual()) {
    machine_.wait_begin(WaitKind::Time);
    machine_.block().virtual_ms.fetch_add(ms);
    return;
  }
  timespec deadline{};
  clock_gettime(CLOCK_MONOTONIC, &deadline);
  deadline.tv_sec += static_cast<time_t>(ms / 1000);
  deadline.tv_nsec += static_cast<long>(ms % 1000) * 1000000;
  if (deadline.tv_nsec >= 1000000000) {
    deadline.tv_sec += 1;
    deadline.tv_nsec -= 1000000000;
  }
  machine_.wait_begin(WaitKind::Time);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
  }
}

}  // namespace pc
