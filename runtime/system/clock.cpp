// The clock: readings with their date text, weekdays, delays, and DATIME.
#include <cstdio>
#include <cstring>

#include "runtime/runtime.h"

namespace course {

namespace {

// Slot 0 stands in for a month outside 1 to 12, so read_clock has a valid index whatever the
// machine's clock reports.
const char* const kMonthNames[13] = {"illegal month", "January",  "February", "March",  "April",
                                     "May",           "June",     "July",     "August", "September",
                                     "October",       "November", "December"};
const char* const kWeekdayNames[8] = {"Sunday",   "Monday", "Tuesday",  "Wednesday",
                                      "Thursday", "Friday", "Saturday", "illegal day"};
// Row 1 is for leap years. Column 0 is padding, so that a month number from 1 to 12 is its own
// index.
const int16_t kDaysInMonth[2][13] = {{0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
                                     {0, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}};
constexpr int kIllegalDay = 7;

bool leap_year(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

}  // namespace

// Overwrites the one reading held in rt.clock and returns a reference to it, so a later call
// changes what an earlier caller still refers to.
ClockReading& read_clock(Runtime& rt) {
  ClockReading& reading = rt.clock;
  const pc::DateTime now = rt.machine.clock().now();
  reading.year = static_cast<int16_t>(now.year);
  reading.month = static_cast<int16_t>(now.month);
  reading.day = static_cast<int16_t>(now.day);
  reading.hour = static_cast<int16_t>(now.hour);
  reading.minute = static_cast<int16_t>(now.minute);
  reading.second = static_cast<int16_t>(now.second);
  reading.hundredths = static_cast<int16_t>(now.hundredths);

  const char* month = kMonthNames[reading.month >= 1 && reading.month <= 12 ? reading.month : 0];
  const char* weekday = kWeekdayNames[day_of_week(reading.month, reading.day, reading.year)];
  const bool morning = reading.hour <= 12;
  const int hour = morning ? (reading.hour == 0 ? 12 : reading.hour) : reading.hour - 12;
  char text[64];
  // The precision cuts both names to three letters. Tuesday 1 January 1980 at 13:05:09.07 gives
  // "Tue 01-Jan-80 - 01:05:09.07pm".
  std::snprintf(text, sizeof text, "%3.3s %02d-%.3s-%2d - %02d:%02d:%02d.%02d%s", weekday,
                reading.day, month, reading.year % 100, hour, reading.minute, reading.second,
                reading.hundredths, morning ? "am" : "pm");
  // The limit keeps one byte of reading.text free for the terminator; a longer text is cut.
  const std::size_t length = strnlen(text, sizeof reading.text - 1);
  std::memcpy(reading.text, text, length);
  reading.text[length] = '\0';
  return reading;
}

// Counted in 16 bits from Tuesday 1 January 1980, as far as 2068; a date the count cannot
// place gives 7, "illegal day".
int day_of_week(int month, int day, int year) {
  const int16_t last = static_cast<int16_t>(year);
  // 2 is Tuesday's index in kWeekdayNames. For 1 January 1980 the sum below is 1 + 2 - 1 = 2,
  // which gives Tuesday back.
  int16_t d = 2;
  for (int y = 1980; y < last; ++y) d = static_cast<int16_t>(d + 365 + (leap_year(y) ? 1 : 0));
  const int16_t* days = kDaysInMonth[leap_year(last) ? 1 : 0];
  int16_t e = static_cast<int16_t>(day);
  // Adds the full months before this one; the bound of 12 keeps the index inside the table. For 1
  // March 1980, e is 1 + 31 + 29 = 61, and (61 + 2 - 1) % 7 = 6, Saturday.
  for (int m = 1; m < month && m <= 12; ++m) e = static_cast<int16_t>(e + days[m]);
  // The cast back to 16 bits lets a sum past 32767 turn negative; its remainder is then negative
  // too, unless it is 0.
  const int weekday = static_cast<int16_t>(e + d - 1) % 7;
  return weekday >= 0 ? weekday : kIllegalDay;
}

// Sleeps until the deadline, however long the delay.
void delay_hundredths(Runtime& rt, int n) {
  if (n <= 0) return;
  pc::Clock& clock = rt.machine.clock();
  // Widened before the multiplication, so that a large n cannot overflow an int.
  const int64_t deadline = clock.ms() + int64_t{n} * 10;
  for (int64_t now = clock.ms(); now < deadline; now = clock.ms()) clock.sleep_ms(deadline - now);
}

int DATIME(Runtime& rt) {
  const StatementArgs& args = rt.args;
  if (!args.present(fields::DATIME::target)) return 0;
  const int entry = lookup(rt, args.field(fields::DATIME::target));
  // Runs before the target is checked, so rt.clock is refreshed even when there is no string to
  // fill.
  const ClockReading& reading = read_clock(rt);
  char* target = string_text(rt, entry);
  if (!target) return 0;
  // The text is cut to the string's maximum and the terminator may land just after it, so the
  // storage must hold maximum + 1 bytes.
  const std::size_t room = static_cast<std::size_t>(symbol_at(rt, entry)->maximum);
  const std::size_t length = strnlen(reading.text, room);
  std::memcpy(target, reading.text, length);
  target[length] = '\0';
  return 0;
}

}  // namespace course
