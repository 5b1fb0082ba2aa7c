// CLRSCR, WINDOW, SCREEN, PALETE, PAUSE and the box drawing.
#include <string>
#include <vector>

#include "runtime/screen/window_opening.h"
#include "runtime_fixture.h"

using course::setargs;

namespace {

// Every test starts in colour with the box characters set and each cell holding '#' in 0x4E, a
// pair the statements under test never write here, so a cell that still has it was left untouched.
class ScreenTest : public RuntimeTest {
 protected:
  ScreenTest() {
    rt.config.colour_flag = 'C';
    // Order of the six: top left, horizontal, top right, vertical, bottom left, bottom right, as
    // the rows checked in WindowWithBoxInTheFillAttribute show.
    const int box[6] = {201, 205, 187, 186, 200, 188};
    std::copy(box, box + 6, rt.config.box_chars);
    paint(0x4E);
  }
  // The fields must be set first, because a statement takes its arguments from the runtime. Its
  // return value is dropped; the tests judge by what it left behind.
  void run(int (*statement)(course::Runtime&), const char* args) {
    setargs(rt, args);
    statement(rt);
  }
  // The whole screen in one attribute with "#" in every cell, to show what a statement changed.
  void paint(uint8_t attribute) {
    // One put_cell call writes a whole row of 80. This moves the cursor, so a test that checks the
    // cursor places it after painting.
    for (int r = 0; r < 25; ++r) {
      rt.video.move_cursor(r, 0);
      rt.video.put_cell('#', attribute, 80);
    }
  }
  // Whether every cell of the rectangle has the character and attribute.
  bool filled(int top, int left, int bottom, int right, uint8_t character, uint8_t attribute) {
    // Both corners belong to the rectangle.
    for (int r = top; r <= bottom; ++r)
      for (int c = left; c <= right; ++c)
        if (cell_char(r, c) != character || cell_attr(r, c) != attribute) return false;
    return true;
  }
};

// Colour 7 becomes the background: 7 * 16 = 112, with foreground 0. Only the capital 'C' selects
// colour, so 'c' gives the plain attribute 7. The cursor stays where it was.
TEST_F(ScreenTest, ClrscrUsesTheBackgroundInColourText) {
  rt.video.move_cursor(4, 9);
  run(course::CLRSCR, "7");
  EXPECT_TRUE(filled(0, 0, 24, 79, ' ', 112));
  EXPECT_EQ(machine->block().cursor_row, 4);
  EXPECT_EQ(machine->block().cursor_col, 9);
  rt.config.colour_flag = 'c';
  run(course::CLRSCR, "7");
  EXPECT_TRUE(filled(0, 0, 24, 79, ' ', 7));
}

// The second dot is the last one of the 320 by 200 screen, so a clear that stops short is noticed.
TEST_F(ScreenTest, ClrscrInGraphicsClearsToColourZero) {
  run(course::SCREEN, "4");
  rt.video.plot_dot(10, 10, 3);
  rt.video.plot_dot(199, 319, 2);
  run(course::CLRSCR, "7");
  EXPECT_EQ(rt.video.get_dot(10, 10), 0);
  EXPECT_EQ(rt.video.get_dot(199, 319), 0);
}

// The fields are top, left, bottom, right and fill colour: 1 * 16 = 16. The strips just outside
// must keep the paint.
TEST_F(ScreenTest, WindowWithoutBox) {
  run(course::WINDOW, "6,19,15,61,1");
  EXPECT_TRUE(filled(6, 19, 15, 61, ' ', 16));
  EXPECT_TRUE(filled(5, 0, 5, 79, '#', 0x4E));
  EXPECT_TRUE(filled(6, 18, 15, 18, '#', 0x4E));
  EXPECT_TRUE(filled(6, 62, 15, 62, '#', 0x4E));
  rt.config.colour_flag = 'M';
  run(course::WINDOW, "6,19,15,61,1");
  EXPECT_TRUE(filled(6, 19, 15, 61, ' ', 7));
}

// The sixth field is the box colour and shares the attribute with the fill: 1 * 16 + 14 = 0x1E.
// The seventh field, O, must end in the same picture.
TEST_F(ScreenTest, WindowWithBoxInTheFillAttribute) {
  for (const char* args : {"2,10,6,20,1,14", "2,10,6,20,1,14,O"}) {
    SCOPED_TRACE(args);
    paint(0x4E);
    run(course::WINDOW, args);
    EXPECT_EQ(row_text(2, 10, 20), "\xC9" + std::string(9, '\xCD') + "\xBB");
    EXPECT_EQ(row_text(6, 10, 20), "\xC8" + std::string(9, '\xCD') + "\xBC");
    for (int r = 3; r <= 5; ++r) {
      EXPECT_EQ(cell_char(r, 10), 186);
      EXPECT_EQ(cell_char(r, 20), 186);
    }
    EXPECT_TRUE(filled(3, 11, 5, 19, ' ', 0x1E));
    EXPECT_EQ(cell_attr(2, 10), 0x1E);
    EXPECT_EQ(cell_attr(6, 20), 0x1E);
    EXPECT_TRUE(filled(2, 21, 6, 21, '#', 0x4E));
    EXPECT_TRUE(filled(7, 10, 7, 20, '#', 0x4E));
  }
}

// Only the columns between the borders are listed, starting at (left + right) / 2 and then
// alternating right and left. For 10 and 21 that is 31 / 2 = 15, and the odd one out, 20, comes
// last.
TEST_F(ScreenTest, WindowOpensFromTheMiddleOutwards) {
  EXPECT_EQ(course::opening_columns(10, 20),
            (std::vector<int>{15, 16, 14, 17, 13, 18, 12, 19, 11}));
  EXPECT_EQ(course::opening_columns(10, 21),
            (std::vector<int>{15, 16, 14, 17, 13, 18, 12, 19, 11, 20}));
  EXPECT_EQ(course::opening_columns(10, 12), (std::vector<int>{11}));
  EXPECT_EQ(course::opening_columns(10, 11), (std::vector<int>{}));
}

// Character cells are 8 by 8 dots, so rows 1-3 and columns 1-5 cover y 8-31 and x 8-47. Fill
// colour 7 must not appear, only 0 and the box's 2.
TEST_F(ScreenTest, WindowInGraphicsDrawsTheBoxInItsColourOverBlack) {
  const int box[6] = {'+', '-', '+', '|', '+', '+'};
  std::copy(box, box + 6, rt.config.box_chars);
  run(course::SCREEN, "4");
  for (int y = 0; y < 200; ++y) rt.video.plot_dot(y, 20, 1);
  run(course::WINDOW, "1,1,3,5,7,2,O");
  // Counted so that a window left entirely black does not pass.
  int lit = 0;
  for (int y = 8; y < 32; ++y) {
    for (int x = 8; x < 48; ++x) {
      int dot = rt.video.get_dot(y, x);
      EXPECT_TRUE(dot == 0 || dot == 2) << y << "," << x;
      lit += dot == 2;
    }
  }
  EXPECT_GT(lit, 0);
  EXPECT_EQ(rt.video.get_dot(16, 20), 0);  // the inside was blanked
  EXPECT_EQ(rt.video.get_dot(40, 20), 1);  // below the window: untouched
}

TEST_F(ScreenTest, BoxWithAdjacentColumnsHasNoHorizontalLine) {
  course::draw_box(rt, 3, 5, 6, 6, 0x70);
  EXPECT_EQ(row_text(3, 4, 7), "#\xC9\xBB#");
  EXPECT_EQ(row_text(4, 4, 7), "#\xBA\xBA#");
  EXPECT_EQ(row_text(5, 4, 7), "#\xBA\xBA#");
  EXPECT_EQ(row_text(6, 4, 7), "#\xC8\xBC#");
  EXPECT_EQ(cell_attr(6, 6), 0x70);
  EXPECT_EQ(cell_attr(6, 7), 0x4E);
  // With left and right both 5 the two corners fall on one cell, and the right one, 0xBB, is what
  // remains.
  course::draw_box(rt, 10, 5, 11, 5, 0x70);  // swapped or single columns write no line either
  EXPECT_EQ(row_text(10, 4, 6), "#\xBB#");
}

// The cursor is made visible before each mode, so the hidden pair 32 and 13 must come from SCREEN
// itself. Mode 5 counts as 'T', unlike 4.
TEST_F(ScreenTest, ScreenSetsTheDisplayKindAndHidesTheCursor) {
  struct Case {
    const char* mode;
    char kind;
  } cases[] = {{"3", 'T'}, {"5", 'T'}, {"4", 'M'}, {"6", 'H'}, {"7", 'E'}, {"0", 'T'}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    rt.video.cursor_lines(7, 7);
    run(course::SCREEN, c.mode);
    EXPECT_EQ(rt.display.kind, c.kind);
    EXPECT_EQ(machine->block().mode, std::atoi(c.mode));
    EXPECT_EQ(machine->block().cursor_start, 32);
    EXPECT_EQ(machine->block().cursor_end, 13);
  }
}

TEST_F(ScreenTest, PaleteSelectsThePalette) {
  run(course::SCREEN, "4");
  run(course::PALETE, "1");
  EXPECT_EQ(machine->block().palette, 1);
  run(course::PALETE, "0");
  EXPECT_EQ(machine->block().palette, 0);
}

// The expected times fit a count of hundredths in a signed 16-bit number. 700 gives 70000 - 65536
// = 4464, or 44640 ms; 400 gives 40000, which turns negative and so does not wait. The clock is
// virtual, so the test itself takes no such time.
TEST_F(ScreenTest, PauseWaitsItsSecondsInSixteenBits) {
  struct Case {
    const char* seconds;
    int64_t ms;
  } cases[] = {{"7", 7000}, {"0", 0}, {"-3", 0}, {"700", 44640}, {"400", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    int64_t before = machine->clock().ms();
    run(course::PAUSE, c.seconds);
    EXPECT_EQ(machine->clock().ms() - before, c.ms);
  }
}

}  // namespace
