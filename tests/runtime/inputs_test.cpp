// INPNUM, INPSTR and INPKEY through the console: echo, refusals, templates, traps, the answer line.
#include <string>

#include "input_fixture.h"

using namespace course;

namespace {

// Runs the three input statements against typed keys and checks what each one stores, draws,
// refuses and leaves unread. A test types all its keys before the statement starts, since with no
// host attached a read that finds no key ends the program. A normal end returns 0 and a trapped
// function key returns its negated number. Each refusal sounds one tone, so the difference in the
// tone count gives the number of refused keys. Rows are filled with a marker character first, so
// that cells a statement should not touch can be recognised.
class FieldTest : public InputTest {
 protected:
  void SetUp() override {
    declare_numbers("-32768,32767,X,COLM");
    declare_strings("2,U");
    declare_strings("10,ANSWER,D,TPL");
    declare_strings("30,LONG");
    // A start value other than the expected results, so that a statement that stores nothing is
    // noticed.
    store_number(rt, lookup(rt, "X"), 99);
  }
  void set_text(const char* name, const char* value) {
    std::string copy = value;
    std::snprintf(string_text(rt, lookup(rt, name)), 40, "%s", copy.c_str());
  }
  void fill_row(int row, char c) {
    rt.video.move_cursor(row, 0);
    rt.video.put_cell(static_cast<uint8_t>(c), 7, 80);
  }
  int cursor_column() { return machine->block().cursor_col; }
  // Bit 5 of the cursor's start line switches the text cursor off.
  bool cursor_hidden() { return (machine->block().cursor_start & 0x20) != 0; }
};

// INPNUM

TEST_F(FieldTest, NumberOfOneDigitEchoesRefusesAndErases) {
  rt.config.colour_flag = 'C';
  fill_row(23, '.');
  uint32_t before = tones();
  // 7 fills the field, 8 is refused with a beep, Backspace removes the 7, 5 takes its place and
  // ENTER ends the field.
  type("78\b5\r");
  EXPECT_EQ(run(INPNUM, "X,Y,3,0,23,0,1,Y"), 0);
  EXPECT_EQ(number("X"), 5);
  EXPECT_EQ(tones() - before, 1u) << "the second digit";
  EXPECT_EQ(cell_char(23, 0), '5');
  EXPECT_EQ(cell_attr(23, 0), 3);
  EXPECT_EQ(cell_char(23, 1), '.') << "nothing written past the field";
  EXPECT_TRUE(cursor_hidden());
}

// ENTER is refused while the field is empty, so the second case beeps for ENTER, the minus sign,
// the letter and F3. Values are cut to 16 bits: 123456 - 131072 = -7616 and 40000 - 65536 =
// -25536. With length -1 Backspace is refused, so "1", Backspace, "2" gives 12.
TEST_F(FieldTest, NumberRefusals) {
  struct Case {
    const char* args;
    std::string keys;
    int x;
    unsigned beeps;
    bool left;  // a key is left unread
  } cases[] = {
      {"X,Y,7,0,22,22,0,Y", "49", 4, 0, true},  // length 0: one digit, no ENTER
      {"X,Y,7,0,22,22,3,Y", "\r-a" + extended(kF3) + "12\r", 12, 4, false},
      {"X,Y,7,0,22,22,9,N", "1234567", -7616, 0, true},    // six digits end the field
      {"X,Y,7,0,22,22,5,N", "40000\r", -25536, 0, false},  // 16-bit conversion
      {"X,Y,7,0,22,22,-1,N", "1\b2\r", 12, 1, false},      // no Backspace
      {"X,N,7,0,22,22,2,N",
       "\xe9"
       "31\r",
       31, 1, false},  // codes 128 up refused
      {"X,N,7,0,22,22,2,Y",
       "\xe9"
       "31\r",
       31, 1, false},  // even under the trap flag
  };
  for (const Case& c : cases) {
    uint32_t before = tones();
    type(c.keys);
    EXPECT_EQ(run(INPNUM, c.args), 0) << c.args;
    EXPECT_EQ(number("X"), c.x) << c.args;
    EXPECT_EQ(tones() - before, c.beeps) << c.args;
    EXPECT_EQ(keys_left(), c.left) << c.args;
    // Some cases leave a key unread, and it would otherwise be the first key of the next case.
    flush_keys(rt);
  }
}

TEST_F(FieldTest, NumberWithoutEchoWritesNothing) {
  fill_row(22, '.');
  type("42\r");
  EXPECT_EQ(run(INPNUM, "X,N,7,0,22,22,2,N"), 0);
  EXPECT_EQ(number("X"), 42);
  EXPECT_EQ(row_text(22, 22, 23), "..");
}

TEST_F(FieldTest, TrappedNumberKeepsTheDigitsTyped) {
  bind(4);
  type("12" + extended(kF4));
  EXPECT_EQ(run(INPNUM, "X,Y,7,0,22,22,3,Y"), -4);
  EXPECT_EQ(number("X"), 12);
  EXPECT_TRUE(cursor_hidden());
  // With no digit typed before the trap the variable becomes 0; it does not keep the 12.
  type(extended(kF4));
  EXPECT_EQ(run(INPNUM, "X,Y,7,0,22,22,3,Y"), -4);
  EXPECT_EQ(number("X"), 0);
}

TEST_F(FieldTest, DemonstrationHalfDelayFollowsTheField) {
  rt.config.run_mode = 'D';
  rt.config.demo_delay = 41;
  type("7\r");
  int64_t start = now_ms();
  EXPECT_EQ(run(INPNUM, "X,Y,7,0,22,22,1,N"), 0);
  // The delay of 41 counts in tens of milliseconds, giving 410 ms. The digit and ENTER each add a
  // 34 ms click and a 5 ms pause. The half delay is halved as a whole number first: 41 / 2 = 20,
  // so 200 ms and not 205.
  EXPECT_EQ(now_ms() - start, 410 + 2 * (34 + 5) + 200);
}

// INPSTR

TEST_F(FieldTest, StringOfOneCharacterUpperCased) {
  store_number(rt, lookup(rt, "COLM"), 30);
  rt.config.colour_flag = 'C';
  uint32_t before = tones();
  type("bc\r");
  EXPECT_EQ(run(INPSTR, "ANSWER,Y,2,0,U,12,COLM,1,Y"), 0);
  EXPECT_EQ(text("ANSWER"), "B");
  EXPECT_EQ(cell_char(12, 30), 'B');
  EXPECT_EQ(cell_attr(12, 30), 2);
  EXPECT_EQ(tones() - before, 1u);
  // Unlike a number field, an empty string field accepts ENTER and stores an empty string.
  type("\r");
  EXPECT_EQ(run(INPSTR, "ANSWER,Y,2,0,U,12,COLM,1,Y"), 0);
  EXPECT_EQ(text("ANSWER"), "");
}

// Blanks in the template are places to type in and other characters are fixed. 1 and 2 go to
// columns 10 and 11, and 3 goes past the slash to 13. The two Backspaces erase the 3 and then,
// back across the slash, the 2, so 987 lands in 11, 13 and 14. The slash stays on the screen but
// is not stored.
TEST_F(FieldTest, TemplateStepsOverFixedCharacters) {
  set_text("TPL", "  /  ");
  for (const char* args : {"D,Y,7,0,N,5,10,TPL,N", "D,Y,7,0,N,5,10,\"  /  \",N"}) {
    fill_row(5, '.');
    // The test draws the slash itself, because the statement only steps over it.
    rt.video.move_cursor(5, 12);
    rt.video.put_cell('/', 7, 1);
    type("123\b\b987\r");
    EXPECT_EQ(run(INPSTR, args), 0) << args;
    EXPECT_EQ(text("D"), "1987") << args;
    EXPECT_EQ(row_text(5, 9, 15), ".19/87.") << args;
    EXPECT_EQ(cursor_column(), 15) << "ENTER was read after the last place";
  }
}

// A run of fixed characters is stepped over as a whole, forward and back, so no key ever lands on
// one of them.
TEST_F(FieldTest, TemplateStepsOverRunsOfFixedCharacters) {
  // Once the last place is filled further characters are refused: in the second case z finds no
  // place after y. In the third, the fifth Backspace comes when nothing is left to erase and
  // changes nothing.
  struct Case {
    std::string shape, keys, stored, row;
  } cases[] = {
      {" -- ", "12\b34\r", "13", "1--3."},
      {"//  --- ", "abc\b\bxyz\r", "axy", "//ax---y."},
      {"(   )-(  )", "1234\b\b\b\b\b56789\r", "56789", "(567)-(89)."},
  };
  for (const Case& c : cases) {
    fill_row(5, '.');
    for (std::size_t k = 0; k < c.shape.size(); ++k) {  // the content draws the fixed characters
      rt.video.move_cursor(5, 10 + static_cast<int>(k));
      rt.video.put_cell(static_cast<uint8_t>(c.shape[k]), 7, 1);
    }
    set_text("TPL", c.shape.c_str());
    type(c.keys);
    EXPECT_EQ(run(INPSTR, "D,Y,7,0,N,5,10,TPL,N"), 0) << c.shape;
    EXPECT_EQ(text("D"), c.stored) << c.shape;
    EXPECT_EQ(row_text(5, 10, 10 + static_cast<int>(c.row.size()) - 1), c.row) << c.shape;
    EXPECT_FALSE(keys_left()) << c.shape;
  }
}

TEST_F(FieldTest, StringRefusesKeysAboveLowerZAndUntrappedExtendedKeys) {
  uint32_t before = tones();
  // The literal is split after \x01 because a hexadecimal escape would otherwise take in the a and
  // B that follow. F3 is two bytes but one refusal, which makes seven in all.
  type("{|}~" + extended(kF3) + "\x7f\x01" + "aB\r");
  EXPECT_EQ(run(INPSTR, "D,Y,7,0,N,5,10,5,N"), 0);
  EXPECT_EQ(text("D"), "aB");
  EXPECT_EQ(tones() - before, 7u);
  type("aB\r");
  EXPECT_EQ(run(INPSTR, "D,Y,7,0,L,5,10,5,N"), 0);
  EXPECT_EQ(text("D"), "ab");
}

TEST_F(FieldTest, StringIsLimitedByTheVariable) {
  uint32_t before = tones();
  type("abc\r");
  // The field allows five characters but U holds two, so the third key is refused.
  EXPECT_EQ(run(INPSTR, "U,Y,7,0,N,5,10,5,N"), 0);
  EXPECT_EQ(text("U"), "ab");
  EXPECT_EQ(tones() - before, 1u);
  type("abc\r");
  EXPECT_EQ(run(INPSTR, "U,Y,7,0,N,5,10,-1,N"), 0);
  EXPECT_EQ(text("U"), "ab") << "an unlimited field still stores no more than the variable holds";
}

TEST_F(FieldTest, TrappedStringKeepsTheCharactersTyped) {
  bind(10);
  type("ab" + extended(kF10));
  EXPECT_EQ(run(INPSTR, "D,Y,7,0,U,5,10,5,Y"), -10);
  EXPECT_EQ(text("D"), "AB");
  EXPECT_TRUE(cursor_hidden());
}

// INPKEY

TEST_F(FieldTest, AnswerLineStoresAndClearsRow23) {
  fill_row(23, 'x');
  type("a\r");
  EXPECT_EQ(run(INPKEY, "U,Y,7,0,U,Y"), 0);
  EXPECT_EQ(text("U"), "A");
  // Only the left half of the row, columns 0 to 39, is cleared after the answer.
  EXPECT_EQ(row_text(23, 0, 39), std::string(40, ' '));
  EXPECT_EQ(row_text(23, 40, 79), std::string(40, 'x'));
  EXPECT_TRUE(cursor_hidden());
}

TEST_F(FieldTest, AnswerLineSpaceAnswersAtOnce) {
  // Space ends the answer without ENTER, so the z stays unread.
  type(" z");
  EXPECT_EQ(run(INPKEY, "U,Y,7,0,U,Y"), 0);
  EXPECT_EQ(text("U"), " ");
  EXPECT_TRUE(keys_left());
}

TEST_F(FieldTest, AnswerLineRefusesPastTheVariableAndHighCodes) {
  uint32_t before = tones();
  // The code \x82 is refused, c is refused because U is full, and Backspace then removes b to make
  // room for d.
  type(
      "a\x82"
      "bc\bd\r");
  EXPECT_EQ(run(INPKEY, "U,Y,7,0,U,Y"), 0);
  EXPECT_EQ(text("U"), "AD");
  EXPECT_EQ(tones() - before, 2u);
}

TEST_F(FieldTest, TrappedAnswerLineKeepsVariableAndLine) {
  bind(4);
  set_text("U", "E");
  type("b" + extended(kF4));
  EXPECT_EQ(run(INPKEY, "U,Y,7,0,U,Y"), -4);
  // Unlike INPSTR, a trapped INPKEY discards what was typed and leaves the variable alone.
  EXPECT_EQ(text("U"), "E");
  EXPECT_EQ(cell_char(23, 0), 'B') << "the line is not cleared";
  EXPECT_TRUE(cursor_hidden());
}

TEST_F(FieldTest, AnswerLineWithoutTrapFlagRefusesBoundKeys) {
  bind(4);
  uint32_t before = tones();
  type(extended(kF4) + "yes\r");
  EXPECT_EQ(run(INPKEY, "LONG,Y,14,0,U,N"), 0);
  EXPECT_EQ(text("LONG"), "YES");
  // The refused function key is consumed whole and beeps once; its scan code is not taken as a
  // letter.
  EXPECT_EQ(tones() - before, 1u);
}

}  // namespace
