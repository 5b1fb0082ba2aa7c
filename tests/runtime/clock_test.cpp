// The clock: weekdays, the date text, delays and DATIME.
#include <memory>
#include <string>

#include "runtime_fixture.h"

using course::day_of_week;
using course::read_clock;

namespace {

// Checks the weekday arithmetic, the 29-character date text, the delays and DATIME against a
// virtual clock, so the results don't depend on the host's time. Tests that need a particular
// moment call set_clock, which builds a second machine and runtime beside the fixture's own; the
// DATIME test uses the fixture's runtime, whose clock starts at kStart (3 March 1987, 14:15:09).
// The runtime refers to its machine, so it must be released before that machine is replaced or
// destroyed.
class ClockTest : public RuntimeTest {
 protected:
  // A fresh machine and runtime whose virtual clock reads `seconds` since 1970 plus `ms`.
  course::Runtime& set_clock(int64_t seconds, int64_t ms = 0) {
    // The old runtime goes first, because the next line destroys the machine it was built on.
    clock_runtime.reset();
    clock_machine = pc::Machine::create(true, seconds);
    clock_machine->console().redirect_output(fileno(out_));
    clock_machine->clock().advance_to(ms);
    clock_runtime = std::make_unique<course::Runtime>(*clock_machine);
    return *clock_runtime;
  }
  ~ClockTest() override { clock_runtime.reset(); }

  std::unique_ptr<pc::Machine> clock_machine;
  std::unique_ptr<course::Runtime> clock_runtime;
};

TEST_F(ClockTest, Weekdays) {
  struct Case {
    int month, day, year, weekday;
  } cases[] = {
      {1, 1, 1980, 2},
      {2, 29, 2000, 2},
      {3, 3, 1987, 2},
      {12, 31, 1980, 3},
      {3, 1, 1981, 0},
      {12, 30, 2026, 3},
      {12, 31, 2068, 1},
      {1, 1, 2069, 2},
      {6, 15, 1975, 6},  // years before 1980
                         // add no years: 2 +
                         // 166 - 1 days
      {1, 1, 2100, 7},   // past the 16-bit count: "illegal day", never outside the names
      {15, 1, 1990, 2},  // months past December add no more than a year's days
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month) + "-" +
                 std::to_string(c.day));
    // Weekdays count from Sunday as 0, and 7 means no valid day. Month 15 of 1990 shows the limit
    // on months: 1 January 1990 is a Monday (1), and 365 more days are 52 weeks and one day, which
    // gives 2.
    EXPECT_EQ(day_of_week(c.month, c.day, c.year), c.weekday);
  }
}

TEST_F(ClockTest, DateTexts) {
  struct Case {
    int64_t seconds, ms;
    const char* text;
  } cases[] = {
      {kStart, 330, "Tue 03-Mar-87 - 02:15:09.33pm"},
      {1120437005, 0, "Mon 04-Jul- 5 - 12:30:05.00am"},    // hour 0
      {1120480205, 990, "Mon 04-Jul- 5 - 12:30:05.99am"},  // hour 12
      {1120482300, 0, "Mon 04-Jul- 5 - 01:05:00.00pm"},    // hour 13
      {946684799, 0, "Fri 31-Dec-99 - 11:59:59.00pm"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    course::Runtime& clocked = set_clock(c.seconds, c.ms);
    const course::ClockReading& reading = read_clock(clocked);
    EXPECT_STREQ(reading.text, c.text);
    // The width is fixed because short parts are padded: the year 2005 appears as a blank and 5,
    // not as one character.
    EXPECT_EQ(std::string(clocked.clock.text).size(), 29u);
  }
  course::Runtime& rt = set_clock(kStart, 330);
  read_clock(rt);
  EXPECT_EQ(rt.clock.year, 1987);
  EXPECT_EQ(rt.clock.month, 3);
  EXPECT_EQ(rt.clock.day, 3);
  EXPECT_EQ(rt.clock.hour, 14);
  EXPECT_EQ(rt.clock.minute, 15);
  EXPECT_EQ(rt.clock.second, 9);
  EXPECT_EQ(rt.clock.hundredths, 33);
}

TEST_F(ClockTest, DelaysEndWhenDue) {
  course::Runtime& rt = set_clock(kStart + 50);  // 14:15:59
  // 150 hundredths are 1.5 seconds, so 14:15:59 becomes 14:16:00.50 and the seconds carry into the
  // minute.
  course::delay_hundredths(rt, 150);
  EXPECT_STREQ(read_clock(rt).text, "Tue 03-Mar-87 - 02:16:00.50pm");
  int64_t before = clock_machine->clock().ms();
  course::delay_hundredths(rt, 9000);  // a minute and a half
  EXPECT_EQ(clock_machine->clock().ms() - before, 90000);
  before = clock_machine->clock().ms();
  course::delay_hundredths(rt, 0);
  // Zero and negative delays return at once; the virtual clock must not move either way.
  course::delay_hundredths(rt, -20);
  EXPECT_EQ(clock_machine->clock().ms(), before);
}

TEST_F(ClockTest, DatimeStoresTheTextWithinTheVariable) {
  declare_strings("29,D");
  declare_strings("10,SHORT");
  course::setargs(rt, "D");
  course::DATIME(rt);
  EXPECT_EQ(text("D"), "Tue 03-Mar-87 - 02:15:09.00pm");
  course::setargs(rt, "SHORT");
  course::DATIME(rt);
  // The variable holds 10 characters, so the text is cut there instead of running past its end.
  EXPECT_EQ(text("SHORT"), "Tue 03-Mar");
}

}  // namespace
