// Graphics text: GRDIGT's stroke glyphs and GRTEXT's small font, read from display memory.
#include "graphics_fixture.h"
#include "libs/fonts/fonts.h"

namespace {

// Draws single glyphs with GRDIGT and strings with GRTEXT, reads the dots back from display
// memory, and checks the two font tables directly. The drawing tests start from the blank display
// that mode() leaves, so lit() holds just what they drew. The table tests pin down the boxes and
// empty entries that the expected positions elsewhere rely on.
TEST_F(GraphicsTest, DigitDrawnAndErasedAgain) {
  mode(6);
  run(course::GRDIGT, "3,00,52,X,1");
  const Dots dots = lit();
  ASSERT_FALSE(dots.empty());
  // With X the position is in dots, so the box starts at (0, 52); a digit uses rows 1 to 6 and
  // columns from 2 on, hence 54.
  for (auto [y, x] : dots) {
    EXPECT_TRUE(y >= 1 && y <= 6 && x >= 54 && x <= 57) << y << "," << x;
  }
  EXPECT_EQ(dots.begin()->first, 1);
  EXPECT_EQ(dots.rbegin()->first, 6);
  run(course::GRDIGT, "3,00,52,X,0");
  EXPECT_TRUE(lit().empty());
}

TEST_F(GraphicsTest, QuotedGlyphsAndPlacements) {
  struct Case {
    const char* args;
    Dots expected;
  };
  // D and U take the position as character cells and shift it by 5 rows: row 10 becomes 80 + 5 or
  // 80 - 5, and column 2 becomes 16. With another letter, lower case u included, the numbers are
  // dots. The minus is row 3, columns 0 to 5 of its box.
  const Case cases[] = {
      {"\"-\",0,0,X,1", row_run(3, 0, 5)},
      {"\"-\",10,2,D,1", row_run(85 + 3, 16, 21)},  // lowered: origin row 85
      {"\"-\",10,2,U,1", row_run(75 + 3, 16, 21)},  // raised: origin row 75
      {"\"-\",10,2,u,1", row_run(10 + 3, 2, 7)},    // anything else is plain
      {"\".\",20,30,X,1", {{25, 32}, {25, 33}, {26, 32}, {26, 33}}},
      {"12,20,30,X,1", {}},   // no strokes
      {"32,20,30,X,1", {}},   // the space
      {"128,20,30,X,1", {}},  // outside the font
      {"-1,20,30,X,1", {}},
      {"\"\xC8\",20,30,X,1", {}},
  };
  for (const Case& c : cases) {
    mode(6);
    run(course::GRDIGT, c.args);
    EXPECT_EQ(lit(), c.expected) << c.args;
  }
}

TEST_F(GraphicsTest, RaisedDigitFromVariables) {
  mode(4);
  declare_numbers("0,24,ROW");
  course::setargs(rt, "12,ROW");
  course::SETNUM(rt);
  run(course::GRDIGT, "2,ROW,24,U,3");
  const Dots dots = lit();
  ASSERT_FALSE(dots.empty());
  // Small digits span rows 1 to 6 and columns 2 to 6 of a box at (12 * 8 - 5, 24 * 8).
  for (auto [y, x] : dots) {
    // The box starts at (91, 192), so rows 1 to 6 are 92 to 97 and columns 2 to 6 are 194 to 198.
    EXPECT_TRUE(y >= 92 && y <= 97 && x >= 194 && x <= 198) << y << "," << x;
    EXPECT_EQ(dot(y, x), 3);
  }
}

TEST_F(GraphicsTest, StrokeGlyphsStayInTheirBoxes) {
  // Small digits: rows 1-6, columns 2-6; characters 33-126: rows 0-7, columns 0-7.
  for (int g = 0; g < 128; ++g) {
    const course::StrokeGlyph& glyph = course::kStrokeFont[g];
    ASSERT_LE(glyph.count, 12);
    const bool digit = g <= 9, character = g >= 33 && g <= 126;
    if (g == 12 || g == 13 || g == 26 || g == 27 || (g >= 30 && g <= 32) || g == 127)
      EXPECT_EQ(glyph.count, 0) << g;
    else
      EXPECT_GT(glyph.count, 0) << g;
    for (int s = 0; s < glyph.count; ++s) {
      // A stroke is four numbers, row and column of one end and then of the other, so e = 0 and e
      // = 2 pick the two ends.
      for (int e = 0; e < 4; e += 2) {
        const int r = glyph.strokes[s][e], c = glyph.strokes[s][e + 1];
        if (digit) {
          EXPECT_TRUE(r >= 1 && r <= 6 && c >= 2 && c <= 6) << g;
        }
        if (character) {
          EXPECT_TRUE(r >= 0 && r <= 7 && c >= 0 && c <= 7) << g;
        }
      }
    }
    for (int s = glyph.count; s < 12; ++s)
      for (int v : glyph.strokes[s]) EXPECT_EQ(v, 0) << g;
  }
}

TEST_F(GraphicsTest, SmallFontBlocksAndSpace) {
  for (int code = 0; code < 128; ++code) {
    const uint8_t* dots = fonts::kSmallFont[code];
    int lit_dots = 0;
    // A character has 24 entries, 8 rows of 3 dots. Code 0 lights them all, while a block lights
    // 21, one row's worth less.
    for (int i = 0; i < 24; ++i) lit_dots += dots[i];
    const bool block = (code >= 1 && code <= 31) || code == 126 || code == 127;
    if (code == 0 || block || code == 32) {
      EXPECT_EQ(lit_dots, code == 0 ? 24 : block ? 21 : 0) << code;
    }
  }
}

TEST_F(GraphicsTest, TextLightsOnlyTheDotsOfItsCharacters) {
  mode(6);
  run(course::GRTEXT, "12,13,1,\" 0\"");
  // "0" is rows 2 5 5 5 5 5 2 0 at x = (13 + 1) * 4 = 56, y = 96.
  const int rows[8] = {2, 5, 5, 5, 5, 5, 2, 0};
  // The highest of the three bits is the left dot: 5 lights columns 56 and 58. The leading space
  // moves the digit by 4 dots and lights nothing.
  Dots expected;
  for (int r = 0; r < 8; ++r)
    for (int k = 0; k < 3; ++k)
      if (rows[r] & (4 >> k)) expected.insert({96 + r, 56 + k});
  EXPECT_EQ(lit(), expected);
}

TEST_F(GraphicsTest, TextKeepsWhatIsUnderIt) {
  mode(4);
  // Row 147 is 18 * 8 + 3, so the line runs through the text. Its dots may change colour but must
  // not go out.
  run(course::inline_DRLINE, "147,0,147,319,1,0");
  run(course::GRTEXT, "18,01,2,\"Your answer was:\"");
  for (int x = 0; x < 320; ++x) EXPECT_NE(dot(147, x), 0) << x;  // row 3 of the text row
  int text_dots = 0;
  for (int y = 144; y < 152; ++y)
    for (int x = 0; x < 320; ++x) text_dots += dot(y, x) == 2;
  // The line has colour 1, so dots of colour 2 come from the text.
  EXPECT_GT(text_dots, 0);
  // Empty text, a code above 127 and a space draw nothing.
  const Bytes before = screen();
  run(course::GRTEXT, "2,0,1,\"\"");
  run(course::GRTEXT, "2,0,1,\"\xC8 \"");
  EXPECT_EQ(screen(), before);
}

}  // namespace
