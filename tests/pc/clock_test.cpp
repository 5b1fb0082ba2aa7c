// The clock: the virtual clock moves only by waits and reads as the machine's local time in any
// time zone; the real clock is the host's local time.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "pc/pc.h"

namespace {

std::string text(const pc::DateTime& t) {
  char s[64];
  std::snprintf(s, sizeof s, "%04d-%02d-%02d %02d:%02d:%02d.%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second, t.hundredths);
  return s;
}

TEST(VirtualClock, MovesOnlyWhenTheProgramSleeps) {
  struct Case {
    int64_t start;
    int64_t sleep;
    const char* expected;
  };
  const Case cases[] = {
      {541779309, 0, "1987-03-03 14:15:09.00"},
      {541779309, -50, "1987-03-03 14:15:09.00"},
      {541779309, 1234, "1987-03-03 14:15:10.23"},
      {946684799, 1500, "2000-01-01 00:00:00.50"},      // across a year
      {951782399, 1000, "2000-02-29 00:00:00.00"},      // 2000 is a leap year
      {315532800, 90061009, "1980-01-02 01:01:01.00"},  // a delay of more than a minute
  };
  for (const Case& c : cases) {
    auto machine = pc::Machine::create(true, c.start);
    pc::Clock& clock = machine->clock();
    ASSERT_TRUE(clock.is_virtual());
    clock.sleep_ms(c.sleep);
    EXPECT_EQ(text(clock.now()), c.expected) << c.start << " + " << c.sleep;
    EXPECT_EQ(clock.ms(), c.sleep > 0 ? c.sleep : 0);
  }
}

TEST(VirtualClock, IgnoresTheHostTimeZone) {
  const char* old = std::getenv("TZ");
  std::string saved = old ? old : "";
  setenv("TZ", "America/New_York", 1);
  tzset();
  auto machine = pc::Machine::create(true, 541779309);
  EXPECT_EQ(text(machine->clock().now()), "1987-03-03 14:15:09.00");
  if (old)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

TEST(VirtualClock, AdvanceToNeverGoesBack) {
  auto machine = pc::Machine::create(true, 0);
  pc::Clock& clock = machine->clock();
  clock.advance_to(500);
  clock.advance_to(200);
  EXPECT_EQ(clock.ms(), 500);
}

TEST(RealClock, IsTheHostsLocalTime) {
  auto machine = pc::Machine::create(false, 0);
  pc::Clock& clock = machine->clock();
  ASSERT_FALSE(clock.is_virtual());
  // time() reads the kernel's coarse clock, which can still name the last second when the
  // machine's precise reading has passed into the next; read the clock the machine reads.
  auto seconds_now = [] {
    timespec real{};
    clock_gettime(CLOCK_REALTIME, &real);
    return real.tv_sec;
  };
  time_t before = seconds_now();
  pc::DateTime now = clock.now();
  time_t after = seconds_now();
  tm parts{};
  bool matched = false;
  for (time_t t = before; t <= after; ++t) {
    localtime_r(&t, &parts);
    matched |= parts.tm_year + 1900 == now.year && parts.tm_mon + 1 == now.month &&
               parts.tm_mday == now.day && parts.tm_hour == now.hour &&
               parts.tm_min == now.minute && parts.tm_sec == now.second;
  }
  EXPECT_TRUE(matched) << text(now);
  EXPECT_GE(now.hundredths, 0);
  EXPECT_LE(now.hundredths, 99);
}

TEST(RealClock, SleepLastsAtLeastItsLength) {
  auto machine = pc::Machine::create(false, 0);
  pc::Clock& clock = machine->clock();
  int64_t start = clock.ms();
  clock.sleep_ms(25);
  EXPECT_GE(clock.ms() - start, 25);
}

}  // namespace
