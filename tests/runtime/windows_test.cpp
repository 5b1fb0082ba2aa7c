// Defined text windows: DEFWIN and WINTXT.
#include <string>

#include "frame_fixture.h"

using course::setargs;

namespace {

// Defines text windows with DEFWIN, writes frames, literals and variables into them with WINTXT,
// and reads the screen cells back. DEFWIN's arguments begin with the window number, top, left,
// bottom and right; the outermost rows and columns form the edge, and text goes only inside it.
// The screen is first filled with a marker cell, so anything drawn outside a window or its shadow
// shows up. A window must be defined before WINTXT writes to it, and frames are supplied through
// use_frames before they are named.
constexpr uint8_t kText = 23;       // white on blue
constexpr uint8_t kHighlight = 28;  // light red on blue
// Differs from the attributes the windows are expected to paint: 0, 7, 23, 28 and 112.
constexpr uint8_t kUntouched = 0x4E;

// A pair of ^ encloses highlighted text, and each \r\n starts a new row of the window.
const std::string kFrame373 =
    "Welcome to the ^VEK General Test^ course.\r\n"
    "\r\n"
    "Press ^ENTER^ to go on.";

class WindowsTest : public FrameTest {
 protected:
  WindowsTest() {
    // In order: top left corner, horizontal line, top right corner, vertical line, bottom left
    // corner, bottom right corner.
    const int box[6] = {201, 205, 187, 186, 200, 188};
    std::copy(box, box + 6, rt.config.box_chars);
    for (int r = 0; r < 25; ++r) {
      rt.video.move_cursor(r, 0);
      rt.video.put_cell('#', kUntouched, 80);
    }
  }
  // The statement reads its arguments from rt, so they are set first; its return value is dropped.
  void run(int (*statement)(course::Runtime&), const std::string& args) {
    setargs(rt, args.c_str());
    statement(rt);
  }
  bool attributes(int top, int left, int bottom, int right, uint8_t attribute) {
    for (int r = top; r <= bottom; ++r)
      for (int c = left; c <= right; ++c)
        if (cell_attr(r, c) != attribute) return false;
    return true;
  }
  // Gives one letter for each cell: N for text, H for highlight, ? for another attribute, so a
  // whole row compares as one string.
  std::string styles(int row, int from, int to) {
    std::string s;
    for (int c = from; c <= to; ++c) {
      uint8_t a = cell_attr(row, c);
      s += a == kText ? 'N' : a == kHighlight ? 'H' : '?';
    }
    return s;
  }
};

TEST_F(WindowsTest, IntroductionWindowInColour) {
  use_frames({{373, kFrame373}});
  run(course::DEFWIN, "0,6,10,13,70,7,12,1,N,N,N,Y");
  run(course::WINTXT, "0,373");
  // The shadow: two columns on the left and the row below, one row down.
  EXPECT_TRUE(attributes(7, 8, 14, 9, 0));
  // The window covers rows 6 to 13 and columns 10 to 70; moved one down and two left it would
  // cover rows 7 to 14 and columns 8 to 68, and what the window leaves uncovered is the shadow.
  EXPECT_TRUE(attributes(14, 8, 14, 68, 0));
  EXPECT_TRUE(attributes(14, 69, 14, 79, kUntouched));
  EXPECT_TRUE(attributes(6, 0, 6, 9, kUntouched));
  EXPECT_TRUE(attributes(5, 0, 5, 79, kUntouched));
  EXPECT_TRUE(attributes(6, 71, 13, 79, kUntouched));
  // The window, without a box in colour text mode.
  EXPECT_EQ(row_text(6, 10, 70), std::string(61, ' '));
  EXPECT_EQ(row_text(7, 10, 55), " Welcome to the  VEK General Test  course.    ");
  // Each ^ takes a cell of its own, a blank in the text colour. The 15 characters before the first
  // and the marker itself give 16 N, the highlighted words 16 H.
  EXPECT_EQ(styles(7, 11, 45), "NNNNNNNNNNNNNNNNHHHHHHHHHHHHHHHHNNN");
  EXPECT_EQ(row_text(8, 11, 69), std::string(59, ' '));
  EXPECT_EQ(row_text(9, 11, 34), std::string("Press  ENTER  to go on.") + '\0');  // the end
  EXPECT_EQ(styles(9, 11, 33), "NNNNNNNHHHHHNNNNNNNNNNN");
  EXPECT_TRUE(attributes(10, 10, 13, 70, kText));
  EXPECT_EQ(row_text(13, 10, 70), std::string(61, ' '));
}

TEST_F(WindowsTest, IntroductionWindowInMonochrome) {
  rt.config.colour_flag = ' ';
  use_frames({{373, kFrame373}});
  run(course::DEFWIN, "0,6,10,13,70,7,12,1,N,N,N,Y");
  run(course::WINTXT, "0,373");
  EXPECT_TRUE(attributes(6, 10, 13, 70, 7));
  // The shadow is asked for with the same arguments as in colour, yet nothing is drawn outside the
  // window.
  EXPECT_TRUE(attributes(7, 8, 14, 9, kUntouched));
  EXPECT_TRUE(attributes(14, 0, 14, 79, kUntouched));
  EXPECT_EQ(row_text(6, 10, 70), std::string(61, ' '));  // no box
  EXPECT_EQ(row_text(7, 11, 27), "Welcome to the  V");
}

TEST_F(WindowsTest, BoxAndReverseHighlightOnAMonochromeDisplay) {
  rt.config.colour_flag = 'M';
  use_frames({{1, "a ^b^ c"}});
  run(course::DEFWIN, "0,2,2,5,12,7,12,1,Y,Y,N,Y");
  run(course::WINTXT, "0,1");
  EXPECT_EQ(row_text(2, 2, 12), "\xC9" + std::string(9, '\xCD') + "\xBB");
  EXPECT_EQ(row_text(5, 2, 12), "\xC8" + std::string(9, '\xCD') + "\xBC");
  EXPECT_EQ(cell_char(3, 2), 186);
  EXPECT_EQ(cell_char(4, 12), 186);
  // The interior is 9 cells wide: seven for the text with its two marker blanks, one for the zero
  // character that ends it, and one blank.
  EXPECT_EQ(row_text(3, 3, 11), std::string("a  b  c") + '\0' + ' ');
  EXPECT_EQ(cell_attr(3, 6), 112);
  EXPECT_EQ(cell_attr(3, 5), 7);
  EXPECT_TRUE(attributes(3, 0, 5, 1, kUntouched));  // no shadow without colour
}

TEST_F(WindowsTest, ItemsLinesAndEdges) {
  declare_strings("10,S1");
  declare_numbers("-99,999,F");
  course::store_number(rt, course::lookup(rt, "F"), 3);
  setargs(rt, "S1,\"string\"");
  course::SETSTR(rt);
  use_frames({{1, "abcdefgh\r\nxy\r\n1\r\n2\r\n3\r\n4"}, {2, "cd\r\nef"}, {3, "@one@@two@"}});
  run(course::DEFWIN, "0,10,10,14,16,7,12,1,N,N,N,N");  // interior 5 by 3
  run(course::WINTXT, "0,1");
  EXPECT_EQ(row_text(11, 11, 15), "abcde");  // cut at the right edge
  EXPECT_EQ(row_text(12, 11, 15), "xy   ");
  EXPECT_EQ(row_text(13, 11, 15), "1    ");  // only as many lines as the interior holds
  EXPECT_EQ(cell_char(14, 11), ' ');
  run(course::WINTXT, "0,\"AB\",2");  // a frame continues the literal's row
  // The cell that held e is blank again: the earlier text does not show through.
  EXPECT_EQ(row_text(11, 11, 15), "ABcd ");
  EXPECT_EQ(row_text(12, 11, 15), std::string("ef") + '\0' + "  ");
  run(course::WINTXT, "0,S1,\"XY\"");  // cut at the row's end
  EXPECT_EQ(row_text(11, 11, 15), "strin");
  // Items in a frame stand between @ signs and count from 0, so with F = 3, [1]F picks "two" from
  // frame 3. A, two and B fill the five cells, and nothing of the last F shows.
  run(course::WINTXT, "0,\"A\",[1]F,\"B\",F");
  EXPECT_EQ(row_text(11, 11, 15), "AtwoB");
}

TEST_F(WindowsTest, ClosingMarkerBeforeAFullStopLeavesABlankAtTheRowsEnd) {
  use_frames({{1, "^ab^.cd"}});
  run(course::DEFWIN, "0,0,0,2,8,7,12,1,N,N,N,N");  // interior 7 wide
  run(course::WINTXT, "0,1");
  // The closing ^ takes no cell when a full stop follows, so the frame's seven characters need
  // only six cells and the seventh is blank.
  EXPECT_EQ(row_text(1, 1, 7), " ab.cd ");
  EXPECT_EQ(styles(1, 1, 7), "NHHNNNN");
}

TEST_F(WindowsTest, WindowNumbers) {
  use_frames({{1, "one"}, {2, "two"}});
  run(course::DEFWIN, "7,0,0,2,8,7,12,1,N,N,N,N");
  run(course::DEFWIN, "0,10,0,12,8,7,12,1,N,N,N,N");
  run(course::WINTXT, "7,1");
  run(course::WINTXT, "0,2");
  EXPECT_EQ(row_text(1, 1, 3), "one");
  EXPECT_EQ(row_text(11, 1, 3), "two");
  // Numbers 0 and 7 are accepted above; 8 and -1 lie just outside and give a message each.
  run(course::DEFWIN, "8,0,0,2,8,7,12,1,N,N,N,N");
  run(course::WINTXT, "-1,1");
  EXPECT_EQ(output_lf(),
            "\nDEFWIN ERROR, WINDOW 8 NOT AVAILABLE\nWINTXT ERROR, WINDOW -1 NOT AVAILABLE");
}

TEST_F(WindowsTest, OversizedWindowsStayInsideTheGrid) {
  std::string wide;
  for (int line = 0; line < 40; ++line) wide += std::string(200, 'w') + "\r\n";
  use_frames({{1, wide}, {2, std::string(1920, '^')}});
  run(course::DEFWIN, "0,-5,-5,60,200,7,12,1,N,N,N,Y");
  run(course::WINTXT, "0,1,\"" + std::string(100, 'L') + "\",2");
  // The interior starts at row -4 and column -4, so row 0 shows the fifth line of the frame and
  // its first four characters fall off the left side.
  EXPECT_EQ(row_text(0, 0, 72), std::string(73, 'w'));  // 78 columns from column -4
  run(course::DEFWIN, "0,5,60,4,10,7,12,1,N,N,N,N");    // corners swapped
  run(course::WINTXT, "0,1");
}

}  // namespace
