// WAITKY in its seven modes, with traps and the fourth variable, and TIMEKY.
#include <string>

#include "input_fixture.h"

using namespace course;

namespace {

// Types keys ahead, runs WAITKY or TIMEKY with an argument text, and checks the returned code, the
// variables stored, the error beeps and the time passed. Keys must be typed before run, or be
// supplied by a KeyHost while the statement waits. X starts at 99, a value the waits here do not
// store, so a 99 afterwards shows that X was left alone. With Y as WAITKY's third argument a bound
// function key ends the wait with minus its number; otherwise the result is 0.
class WaitTest : public InputTest {
 protected:
  void SetUp() override {
    declare_numbers("-32768,32767,X,K,LEN");
    setargs(rt, "99");
    store_number(rt, lookup(rt, "X"), 99);
  }
  bool cursor_hidden() { return (machine->block().cursor_start & 0x20) != 0; }
};

TEST_F(WaitTest, EnterWaitWithF10BoundReturnsTrapCodeAndHidesCursor) {
  bind(10);
  // Gives the cursor a visible shape first, so that the hidden bit found below was set by the
  // wait.
  rt.video.cursor_lines(7, 7);
  uint32_t before = tones();
  type("A" + extended(kF10));
  EXPECT_EQ(run(WAITKY, "0,X,Y"), -10);
  EXPECT_EQ(tones() - before, 1u) << "A is refused with the error beep";
  EXPECT_TRUE(cursor_hidden());
  EXPECT_EQ(number("X"), 99);
}

TEST_F(WaitTest, EnterWaitTakesEnterAfterRefusals) {
  bind(10);
  uint32_t before = tones();
  type("A \r");
  EXPECT_EQ(run(WAITKY, "0,X,Y"), 0);
  EXPECT_EQ(number("X"), 0);
  EXPECT_EQ(tones() - before, 2u);
  EXPECT_FALSE(keys_left());
}

TEST_F(WaitTest, WithoutTrapFlagABoundKeyIsJustRefused) {
  bind(10);
  uint32_t before = tones();
  // The extended key is refused as one key, with a single beep, and the wait goes on to Enter.
  type(extended(kF10) + "\r");
  EXPECT_EQ(run(WAITKY, "0,X"), 0);
  EXPECT_EQ(tones() - before, 1u);
}

TEST_F(WaitTest, ModesGiveTheirCodes) {
  rt.config.second_key = 'N';
  struct Case {
    const char* args;
    std::string keys;
    int x;
    unsigned beeps;
  } cases[] = {
      {"1,X", "z", 99, 0},
      {"2,X", extended(kF3), 99, 0},
      {"3,X", "\r", 1, 0},
      {"3,X", "q ", 0, 1},
      {"4,X", "\r", 0, 0},
      {"4,X", "yN", 1, 1},
      {"5,X", "\x1b", 1, 0},
      {"5,X", extended(kF10), 0, 0},
      {"5,X", "D", 0, 0},
      {"5,X", "E\r\x1b", 1, 2},
      {"6,X,Y", extended(kLeft), kLeft, 0},
      {"6,X,Y", extended(kRight), kRight, 0},
      {"6,X,Y", "K", kLeft, 0},
      {"6,X,Y", extended(kF3), kF3, 0},  // an unbound function key is not trapped
      {"6,X",
       "\x82\xff"
       "a",
       'a', 2},  // codes 128 to 255 are refused
      {"9,X", "w", 99, 0},
  };
  // In mode 5 the letter D answers like F10, and in mode 6 K gives the left arrow's value: a
  // letter and an extended key can share a code, and these modes do not tell them apart. In mode 4
  // the configured second key gives 1 and Enter 0.
  for (const Case& c : cases) {
    // Set again for each case, so that modes 1, 2 and 9, which store nothing, differ from those
    // that store 0 or 1.
    store_number(rt, lookup(rt, "X"), 99);
    uint32_t before = tones();
    type(c.keys);
    EXPECT_EQ(run(WAITKY, c.args), 0) << c.args;
    EXPECT_EQ(number("X"), c.x) << c.args;
    EXPECT_EQ(tones() - before, c.beeps) << c.args;
    // A byte left over, such as the second half of an extended key, would answer the next case.
    EXPECT_FALSE(keys_left()) << c.args;
  }
}

TEST_F(WaitTest, ArrowKeysWithF4BoundKeepVariableOnTrap) {
  bind(4);
  type(extended(kF4));
  EXPECT_EQ(run(WAITKY, "6,X,Y"), -4);
  EXPECT_EQ(number("X"), 99);
}

TEST_F(WaitTest, FourthVariableHoldsTheLastByteRead) {
  type(extended(kRight));
  EXPECT_EQ(run(WAITKY, "6,X,Y,K"), 0);
  EXPECT_EQ(number("X"), kRight);
  // For an extended key X gets the key's code but K gets 0; for a plain character K gets the
  // character itself.
  EXPECT_EQ(number("K"), 0);
  type("a");
  EXPECT_EQ(run(WAITKY, "6,X,Y,K"), 0);
  EXPECT_EQ(number("K"), 'a');
  type("b\r");
  EXPECT_EQ(run(WAITKY, "0,X,N,K"), 0);
  EXPECT_EQ(number("K"), 13);
}

TEST_F(WaitTest, TypeAheadAnswersUnlessDiscarded) {
  type("Z");
  EXPECT_EQ(run(WAITKY, "6,X"), 0);
  EXPECT_EQ(number("X"), 'Z');

  rt.config.type_ahead = 'N';
  type("Z");
  // The Z typed ahead is thrown away when the wait starts, so the answer must come from the host
  // during the wait.
  KeyHost host(*machine, {"\r"});
  EXPECT_EQ(run(WAITKY, "6,X"), 0);
  EXPECT_EQ(number("X"), 13);
  EXPECT_EQ(host.typed(), 1u);
}

TEST_F(WaitTest, DemonstrationDelayComesBeforeTheKey) {
  rt.config.run_mode = 'D';
  rt.config.demo_delay = 150;
  type("a");
  int64_t start = now_ms();
  EXPECT_EQ(run(WAITKY, "1,X"), 0);
  // A demo_delay of 150 accounts for 1500 ms, and the key already typed does not shorten it.
  EXPECT_EQ(now_ms() - start, 1500 + 34 + 5);
}

// TIMEKY

TEST_F(WaitTest, TimedWaitRunsOutWithoutKey) {
  store_number(rt, lookup(rt, "LEN"), -1);
  int64_t start = now_ms();
  EXPECT_EQ(run(TIMEKY, "X,4,LEN"), 0);
  EXPECT_EQ(number("X"), 0);
  EXPECT_EQ(number("LEN"), -1);
  EXPECT_EQ(now_ms() - start, 4000);
}

TEST_F(WaitTest, TimedWaitAnswersAWaitingKeyAtOnce) {
  type("Q");
  int64_t start = now_ms();
  EXPECT_EQ(run(TIMEKY, "X,4,LEN"), 0);
  // X gets the seconds still left, here all 4, and LEN the key's code; when time runs out, X gets
  // 0 and LEN keeps its value.
  EXPECT_EQ(number("X"), 4);
  EXPECT_EQ(number("LEN"), 81);
  EXPECT_EQ(now_ms(), start);
  type(extended(kF10));
  EXPECT_EQ(run(TIMEKY, "X,4,LEN"), 0);
  EXPECT_EQ(number("LEN"), kF10);
}

TEST_F(WaitTest, TimedWaitAnswersAKeyTypedWhileItWaits) {
  KeyHost host(*machine, {"Q"});
  EXPECT_EQ(run(TIMEKY, "X,4,LEN"), 0);
  EXPECT_EQ(host.typed(), 1u);
  EXPECT_EQ(number("X"), 4);
  EXPECT_EQ(number("LEN"), 'Q');
}

TEST_F(WaitTest, TimedWaitCountsWholeClockSeconds) {
  machine->clock().sleep_ms(600);  // the first second is partly used up
  int64_t start = now_ms();
  EXPECT_EQ(run(TIMEKY, "X,3,LEN"), 0);
  // The first second ends after the remaining 400 ms, then two full ones follow: 400 + 2 * 1000 =
  // 2400.
  EXPECT_EQ(now_ms() - start, 2400);
  EXPECT_EQ(number("X"), 0);
}

TEST_F(WaitTest, TimedWaitOfNoTimeStoresItsValue) {
  type("Q");
  EXPECT_EQ(run(TIMEKY, "X,-3,LEN"), 0);
  EXPECT_EQ(number("X"), -3);
  EXPECT_EQ(run(TIMEKY, "X,0,LEN"), 0);
  EXPECT_EQ(number("X"), 0);
  // A time of zero or less returns without looking at the keyboard, so the Q is still there after
  // both calls.
  EXPECT_TRUE(keys_left());
}

TEST_F(WaitTest, TimedWaitDiscardsTypeAheadWhenConfigured) {
  rt.config.type_ahead = 'N';
  type("Q");
  EXPECT_EQ(run(TIMEKY, "X,2,LEN"), 0);
  // Had the Q been kept, X would hold the 2 seconds left.
  EXPECT_EQ(number("X"), 0);
}

TEST_F(WaitTest, TimedWaitIsNotLimitedToTheHour) {
  int64_t start = now_ms();
  EXPECT_EQ(run(TIMEKY, "X,7200,LEN"), 0);
  EXPECT_EQ(now_ms() - start, 7200 * 1000);
  EXPECT_EQ(number("X"), 0);
}

TEST_F(WaitTest, TimedWaitRefusesHighCodes) {
  uint32_t before = tones();
  type("\xe1q");
  EXPECT_EQ(run(TIMEKY, "X,5,LEN"), 0);
  EXPECT_EQ(number("LEN"), 'q');
  EXPECT_EQ(tones() - before, 1u);
}

}  // namespace
