// CHOOSE: bounded numbers on the answer line, the single-key form and "INVALID RESPONSE".
#include <string>

#include "input_fixture.h"

using namespace course;

namespace {

// Feeds typed keys to CHOOSE and checks the number stored in OPT, the tones sounded, what is left
// on row 23 and the return code. The fixture fills that row with dots first, so a cleared cell
// differs from an untouched one. The argument text gives the digit count (0 for the single-key
// form), the low and high bounds, the variable, echo Y or N, two colours and the key trap flag.
// Several tests type refused keys before a good one, so a single run shows both the refusal and
// the fresh start.
constexpr const char* kMenu = "1,1,5,OPT,Y,4,7,N";

class ChooseTest : public InputTest {
 protected:
  void SetUp() override {
    declare_numbers("-99,700,OPT,LOW,zz");
    store_number(rt, lookup(rt, "zz"), 5);
    // 99 lies outside the bounds used in these tests, so finding it afterwards proves that nothing
    // was stored.
    store_number(rt, lookup(rt, "OPT"), 99);
    rt.video.move_cursor(23, 0);
    rt.video.put_cell('.', 7, 80);
  }
  // Bit 5 of the cursor's start line switches the cursor off on a PC display.
  bool cursor_hidden() { return (machine->block().cursor_start & 0x20) != 0; }
};

TEST_F(ChooseTest, ValidChoiceIsStoredAndLineCleared) {
  rt.config.colour_flag = 'C';
  type("3\r");
  EXPECT_EQ(run(CHOOSE, kMenu), 0);
  EXPECT_EQ(number("OPT"), 3);
  EXPECT_EQ(row_text(23, 0, 39), std::string(40, ' '));
  EXPECT_EQ(cell_attr(23, 0), 7 * 16 + 4);
  EXPECT_TRUE(cursor_hidden());
}

TEST_F(ChooseTest, InvalidNumbersAreAnsweredAndInputStartsOver) {
  struct Case {
    std::string keys;
    int opt;
    unsigned beeps;
  } cases[] = {
      {"7\r3\r", 3, 1},                // above the high bound
      {"0\r5\r", 5, 1},                // below the low bound
      {"\r12\r", 1, 2},                // ENTER alone; a second digit
      {extended(kF10) + "4\r", 4, 1},  // not trapped: refused
      {"2\b\b4\r", 4, 1},              // Backspace on an empty field
      {"a"
       "\xb3"
       "2\r",
       2, 2},  // letters and codes 128 up
  };
  for (const Case& c : cases) {
    // The tone count runs on from case to case, so only the difference belongs to this one.
    uint32_t before = tones();
    type(c.keys);
    EXPECT_EQ(run(CHOOSE, kMenu), 0);
    EXPECT_EQ(number("OPT"), c.opt);
    EXPECT_EQ(tones() - before, c.beeps);
    EXPECT_FALSE(keys_left());
  }
}

TEST_F(ChooseTest, EchoedChoiceClearsTheMessageWithTheNextKey) {
  type("7\r2\r");
  EXPECT_EQ(run(CHOOSE, kMenu), 0);
  EXPECT_EQ(number("OPT"), 2);
  EXPECT_EQ(row_text(23, 0, 79), std::string(80, ' '));
}

TEST_F(ChooseTest, MessageStaysWithoutEcho) {
  rt.config.colour_flag = 'C';
  type("9\r2\r");
  EXPECT_EQ(run(CHOOSE, "1,1,5,OPT,N,4,1,N"), 0);
  EXPECT_EQ(number("OPT"), 2);
  // The message starts at column 44: four dots remain in 40 to 43, then 16 characters and 20
  // blanks reach column 79.
  EXPECT_EQ(row_text(23, 40, 79), "....INVALID RESPONSE" + std::string(20, ' '));
  EXPECT_EQ(cell_attr(23, 44), 1 * 16 + 4);
  EXPECT_EQ(cell_attr(23, 79), 1 * 16 + 4);
  EXPECT_EQ(row_text(23, 0, 3), "....") << "nothing echoed";
}

TEST_F(ChooseTest, BoundsMayBeVariablesAndNumbersLonger) {
  store_number(rt, lookup(rt, "LOW"), 10);
  type(
      "9\r"
      "99\r"
      "45\r");
  EXPECT_EQ(run(CHOOSE, "2,LOW,50,OPT,Y,7,0,N"), 0);
  EXPECT_EQ(number("OPT"), 45);
}

TEST_F(ChooseTest, TrappedKeyEndsWithItsCode) {
  bind(10);
  // Makes the cursor visible beforehand, so the last check sees CHOOSE itself hide it.
  rt.video.cursor_lines(7, 7);
  type("3" + extended(kF10));
  EXPECT_EQ(run(CHOOSE, "1,1,5,OPT,Y,4,7,Y"), -10);
  EXPECT_EQ(number("OPT"), 99);
  EXPECT_TRUE(cursor_hidden());
}

// A key that no rule takes still clears the rest of the line (an earlier message with it) before
// it is refused; only an extended key without the trap flag is refused before that.
TEST_F(ChooseTest, RefusedKeysClearTheLineFirst) {
  bind(10);
  struct Case {
    const char* args;
    std::string key;
    bool cleared;
  } cases[] = {
      {"1,1,5,OPT,Y,4,7,Y", extended(kF3), true},
      {"1,1,5,OPT,Y,4,7,Y", "\xb3", true},
      {"1,1,5,OPT,Y,4,7,N", "\xb3", true},
      {"1,1,5,OPT,Y,4,7,N", extended(kF3), false},
  };
  for (const Case& c : cases) {
    KeyHost host(*machine);
    uint32_t before = tones();
    type("7\r" + c.key);
    // After the refusal CHOOSE waits for another key; none is left, so the wait ends in
    // MachineHalted instead of a result.
    EXPECT_THROW(run(CHOOSE, c.args), pc::MachineHalted);
    std::string line = row_text(23, 0, 79);
    if (c.cleared) {
      EXPECT_EQ(line, std::string(80, ' ')) << c.args;
    } else {
      EXPECT_EQ(line.substr(44, 16), "INVALID RESPONSE") << c.args;
      EXPECT_EQ(line[0], '7') << c.args;
    }
    EXPECT_EQ(tones() - before, 2u) << c.args;
    flush_keys(rt);
  }
}

TEST_F(ChooseTest, SingleKeyFormTakesOneKeyInRange) {
  uint32_t before = tones();
  type("5a\r2");
  EXPECT_EQ(run(CHOOSE, "0,1,4,OPT,Y,7,0,N"), 0);
  EXPECT_EQ(number("OPT"), 2);
  EXPECT_EQ(tones() - before, 3u);
  EXPECT_FALSE(keys_left()) << "no ENTER is read";
}

TEST_F(ChooseTest, SingleKeyFormChecksTheNumberToo) {
  uint32_t before = tones();
  type(
      "0"
      "1");
  EXPECT_EQ(run(CHOOSE, "0,0,1,OPT,N,7,0,N"), 0);
  EXPECT_EQ(number("OPT"), 0);
  EXPECT_EQ(tones() - before, 0u);
  EXPECT_TRUE(keys_left());
  flush_keys(rt);
  type(
      "a"
      "1");
  // The bound zz holds 5. As a character, a (97) lies between 1 (49) and z (122), but its number 0
  // is below the low bound 1, so it costs one tone and the 1 that follows is taken.
  EXPECT_EQ(run(CHOOSE, "0,1,zz,OPT,N,7,0,N"), 0);
  EXPECT_EQ(number("OPT"), 1);
  EXPECT_EQ(tones() - before, 1u) << "a is in range but is the number 0";
}

}  // namespace
