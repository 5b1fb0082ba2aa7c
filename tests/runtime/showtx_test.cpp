// SHOWTX: literals, string variables, frames and fields, across and down, with highlighting.
#include <string>

#include "frame_fixture.h"

using course::setargs;
using course::SHOWTX;

namespace {

constexpr uint8_t kNormal = 0x17;     // white on blue
constexpr uint8_t kHighlight = 0x1C;  // light red on blue

class ShowtxTest : public FrameTest {
 protected:
  void show(const std::string& args) {
    setargs(rt, args.c_str());
    SHOWTX(rt);
  }
  // The attributes of a row as N (normal), H (highlight) or ? (anything else).
  std::string styles(int row, int from, int to, uint8_t normal = kNormal,
                     uint8_t highlight = kHighlight) {
    std::string s;
    for (int c = from; c <= to; ++c) {
      uint8_t a = cell_attr(row, c);
      s += a == normal ? 'N' : a == highlight ? 'H' : '?';
    }
    return s;
  }
};

TEST_F(ShowtxTest, HighlightMarkers) {
  struct Case {
    const char* text;
    const char* shown;
    const char* styles;
  } cases[] = {
      {"a^bc^.d", "a bc.d", "NNHHNN"},    // closing before "." writes no blank
      {"a^bc^!d", "a bc !d", "NNHHNNN"},  // before "!" it does
      {"^b^", " b ", "NHN"},              // the end of the text counts as another character
      {"x^y^)^y^*^y^+", "x y) y* y+", "NNHNNHNNHN"},
      {"^y^,^y^-^y^:", " y, y- y:", "NHNNHNNHN"},
      {"^y^;^y^<^y^=", " y; y< y=", "NHNNHNNHN"},
      {"^y^>^y^?", " y> y?", "NHNNHN"},
      {"^y^(^y^/^y^9", " y ( y / y 9", "NHNNNHNNNHNN"},
      {"^y^@^y^0^y^Z", " y @ y 0 y Z", "NHNNNHNNNHNN"},
      {"a^^b", "a  b", "NNNN"},  // an empty highlight: two blanks
      {"^.^.", " ..", "NHN"},    // an opening marker always writes its blank
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    rt.video.clear_screen();
    use_frames({{1, c.text}});
    show("5,10,7,1,H,12,1");
    const int n = static_cast<int>(std::string(c.styles).size());
    EXPECT_EQ(row_text(5, 10, 9 + n), c.shown);
    EXPECT_EQ(styles(5, 10, 9 + n), c.styles);
    EXPECT_EQ(cell_attr(5, 10 + n), 7);  // nothing beyond
  }
}

TEST_F(ShowtxTest, HighlightCarriesAcrossLinesOfAFrame) {
  use_frames({{371, "one ^two\r\nthree^, four\r\n\"^q^\""}});
  show("7,20,7,1,H,12,371");
  EXPECT_EQ(row_text(7, 20, 28), "one  two ");
  EXPECT_EQ(styles(7, 20, 27), "NNNNNHHH");
  EXPECT_EQ(row_text(8, 20, 31), "three, four ");
  EXPECT_EQ(styles(8, 20, 30), "HHHHHNNNNNN");
  EXPECT_EQ(row_text(9, 20, 25), "\" q \" ");  // a quote after a closing marker: a blank
  EXPECT_EQ(styles(9, 20, 24), "NNHNN");
  EXPECT_EQ(cell_attr(8, 19), 7);  // each line starts at the statement's column
}

TEST_F(ShowtxTest, EqualAttributesMakeEveryMarkerAnOpeningOne) {
  use_frames({{363, "a^b^.c"}});
  show("3,1,2,0,H,2,363");
  EXPECT_EQ(row_text(3, 1, 6), "a b .c");
  EXPECT_EQ(cell_attr(3, 4), 2);
}

TEST_F(ShowtxTest, CountsRepeatTheLastCharacterOfLiteralsAndStrings) {
  declare_strings("10,S1");
  declare_numbers("-99,999,F1");
  course::store_number(rt, course::lookup(rt, "F1"), 40);
  setargs(rt, "S1,\"XYZ\"");
  course::SETSTR(rt);
  use_frames({{40, "FR"}, {41, "@a@@b@"}});

  show("1,0,7,1,H,3,\"AB\"");
  EXPECT_EQ(row_text(1, 0, 5), "ABBB  ");
  show("2,0,7,1,H,3,S1");
  EXPECT_EQ(row_text(2, 0, 5), "XYZZZ ");
  show("3,0,7,1,H,3,F1");  // frames and fields are shown once
  EXPECT_EQ(row_text(3, 0, 2), "FR ");
  show("4,0,7,1,H,3,[1]41");
  EXPECT_EQ(row_text(4, 0, 1), "b ");
  show("5,0,6,6,H,20,\" \"");
  EXPECT_EQ(styles(5, 0, 20, 0x66), std::string(20, 'N') + "?");
  EXPECT_EQ(rt.machine.block().cursor_col, 0);
}

TEST_F(ShowtxTest, EmptyLiteralShowsAndMovesNothing) {
  rt.video.move_cursor(3, 4);
  show("10,10,7,1,H,1,\"\"");
  EXPECT_EQ(rt.machine.block().cursor_row, 3);
  EXPECT_EQ(rt.machine.block().cursor_col, 4);
  EXPECT_EQ(cell_attr(10, 10), 7);
}

TEST_F(ShowtxTest, Down) {
  show("0,76,6,6,V,13,\" \"");
  for (int r = 0; r < 13; ++r) EXPECT_EQ(cell_attr(r, 76), 0x66) << r;
  EXPECT_EQ(cell_attr(13, 76), 7);
  show("2,5,7,1,h,2,\"A^B\"");  // lower-case h: down; markers are glyphs
  std::string column;
  for (int r = 2; r <= 6; ++r) column += static_cast<char>(cell_char(r, 5));
  EXPECT_EQ(column, "A^BB ");
  EXPECT_EQ(cell_attr(5, 5), kNormal);
  EXPECT_EQ(cell_attr(6, 5), 7);
}

TEST_F(ShowtxTest, Monochrome) {
  rt.config.colour_flag = 'c';
  show("1,0,7,1,H,1,\"a^b^c\"");
  EXPECT_EQ(row_text(1, 0, 4), "a b c");
  EXPECT_EQ(styles(1, 0, 4, 7, 112), "NNHNN");
  show("2,0,7,1,H,1,\"a^b^c\",R");  // an eighth field: reverse video, every marker a blank
  EXPECT_EQ(row_text(2, 0, 6), "a b c  ");
  EXPECT_EQ(styles(2, 0, 6, 112, 7), "NNNNNHH");
}

TEST_F(ShowtxTest, ShownTextStaysInTheBufferAndIsShownAgainWhenAFrameIsMissing) {
  use_frames({{1, "FRAME"}});
  show("1,0,7,1,H,1,\"LITERAL\"");
  EXPECT_EQ(buffer(), "LITERAL");
  show("2,0,7,1,H,1,1");
  show("3,0,7,1,H,1,9");
  EXPECT_EQ(row_text(3, 0, 4), "FRAME");
  EXPECT_NE(output_lf().find("\nERROR, FRAME 9 NOT FOUND"), std::string::npos);
}

}  // namespace
