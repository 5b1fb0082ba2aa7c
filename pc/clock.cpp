// The PC's clock: the host's real clock, or a virtual one that moves only when a program waits
// for time. The virtual date is kept as seconds since 1970 of the machine's local wall clock and
// read with gmtime, so the time zone of the host never shifts it.
#include <time.h>

#include "pc/pc.h"

namespace pc {

namespace {

int64_t monotonic_us() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

DateTime from_tm(const tm& t, int hundredths) {
  return DateTime{t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour,
                  t.tm_min,         t.tm_sec,     hundredths};
}

}  // namespace

Clock::Clock(Machine& machine) : machine_(machine) {}

bool Clock::is_virtual() const { return virtual_; }

DateTime Clock::now() {
  return unpack_date_time(
      machine_.inputs().read(InputKind::ClockDate, [this] { return pack_date_time(live_now()); }));
}

DateTime Clock::live_now() {
  tm parts{};
  if (virtual_) {
    int64_t elapsed = virtual_ms_.load();
    time_t seconds = static_cast<time_t>(epoch_ + elapsed / 1000 + offset_s_.load());
    gmtime_r(&seconds, &parts);
    return from_tm(parts, static_cast<int>(elapsed % 1000 / 10));
  }
  timespec real{};
  clock_gettime(CLOCK_REALTIME, &real);
  time_t seconds = static_cast<time_t>(real.tv_sec + offset_s_.load());
  localtime_r(&seconds, &parts);
  return from_tm(parts, static_cast<int>(real.tv_nsec / 10000000));
}

// DATE and TIME set the PC's clock only: the difference is kept and added to every reading.
void Clock::set_date_time(const DateTime& when) {
  auto seconds = [](const DateTime& t) {
    tm parts{};
    parts.tm_year = t.year - 1900;
    parts.tm_mon = t.month - 1;
    parts.tm_mday = t.day;
    parts.tm_hour = t.hour;
    parts.tm_min = t.minute;
    parts.tm_sec = t.second;
    return static_cast<int64_t>(timegm(&parts));
  };
  offset_s_.fetch_add(seconds(when) - seconds(now()));
}

int64_t Clock::ms() {
  return machine_.inputs().read(InputKind::ClockMs, [this] { return live_ms(); });
}

int64_t Clock::live_ms() {
  if (virtual_) return virtual_ms_.load();
  int64_t raw = (monotonic_us() - held_us_.load()) / 1000;
  // The first reading after a replay goes on from the last one the replay gave back.
  if (!aligned_ && machine_.inputs().replayed_ms() >= 0) {
    aligned_ = true;
    shift_ms_ = machine_.inputs().replayed_ms() - raw;
  }
  return raw + shift_ms_;
}

void Clock::hold(int64_t host_us) {
  if (!virtual_ && host_us > 0) held_us_.fetch_add(host_us);
}

int64_t Clock::host_deadline_ms(int64_t deadline_ms) const {
  return virtual_ ? deadline_ms : deadline_ms - shift_ms_ + (held_us_.load() + 999) / 1000;
}

void Clock::advance_to(int64_t deadline_ms) {
  int64_t current = virtual_ms_.load();
  while (current < deadline_ms && !virtual_ms_.compare_exchange_weak(current, deadline_ms)) {
  }
}

void Clock::sleep_ms(int64_t ms) {
  if (ms <= 0) return;
  if (virtual_) {
    machine_.wait_begin(WaitKind::Time);
    virtual_ms_.fetch_add(ms);
    return;
  }
  int64_t deadline = this->ms() + ms;
  machine_.wait_begin(WaitKind::Time);
  machine_.sleep_until(host_deadline_ms(deadline), false);
}

}  // namespace pc
