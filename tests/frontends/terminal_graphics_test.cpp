// The terminal front-end's graphics as units: what a terminal's answers say it can show, and the
// text found on whole cells of a graphics screen in the adapter font and GRTEXT's small font.
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>

#include "host/terminal/graphics_text.h"
#include "host/terminal/terminal_pictures.h"
#include "libs/fonts/fonts.h"

namespace {

using host::TerminalGraphics;

TEST(TerminalAnswerTest, SaysWhatTheTerminalHas) {
  const struct {
    const char* name;
    std::string bytes;
    bool complete, sixel, kitty;
    int cell_width, cell_height;
    TerminalGraphics chosen;
  } cases[] = {
      {"xterm -ti vt340", "\x1b[6;13;6t\x1b[?63;1;2;4;6;9;15;22c", true, true, false, 6, 13,
       TerminalGraphics::Sixel},
      {"tmux", "\x1b[?1;2c", true, false, false, 0, 0, TerminalGraphics::Braille},
      {"kitty", "\x1b_Gi=31;OK\x1b\\\x1b[6;20;10t\x1b[?62;c", true, false, true, 10, 20,
       TerminalGraphics::Kitty},
      {"kitty query refused", "\x1b_Gi=31;ENOTSUPPORTED:x\x1b\\\x1b[?62;4c", true, true, false, 0,
       0, TerminalGraphics::Sixel},
      {"a 4 that is no attribute", "\x1b[?64;14;40c", true, false, false, 0, 0,
       TerminalGraphics::Braille},
      {"device attributes not in yet", "\x1b[6;13;6t\x1b[?63;4", false, false, false, 6, 13,
       TerminalGraphics::Braille},
      {"silence", "", false, false, false, 0, 0, TerminalGraphics::Braille},
      {"a key typed meanwhile", "q\x1b[?1;2c", true, false, false, 0, 0, TerminalGraphics::Braille},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bool complete = false;
    host::TerminalAnswer answer = host::parse_terminal_answer(c.bytes, complete);
    EXPECT_EQ(complete, c.complete);
    EXPECT_EQ(answer.sixel, c.sixel);
    EXPECT_EQ(answer.kitty, c.kitty);
    EXPECT_EQ(answer.cell_width, c.cell_width);
    EXPECT_EQ(answer.cell_height, c.cell_height);
    EXPECT_EQ(host::choose_graphics(TerminalGraphics::Auto, answer), c.chosen);
    EXPECT_EQ(host::choose_graphics(TerminalGraphics::Blocks, answer), TerminalGraphics::Blocks);
  }
}

// The queries go out and the answers are read back; a terminal that says nothing is given up on.
TEST(TerminalAnswerTest, AskingReadsTheAnswerOrGivesUp) {
  for (bool answers : {true, false}) {
    SCOPED_TRACE(answers ? "answers" : "silent");
    int to_terminal[2], from_terminal[2];
    ASSERT_EQ(pipe(to_terminal), 0);
    ASSERT_EQ(pipe(from_terminal), 0);
    if (answers) {
      ASSERT_EQ(write(from_terminal[1], "\x1b[?63;4c", 9), 9);
    }
    host::TerminalAnswer answer = host::ask_terminal(from_terminal[0], to_terminal[1], 200);
    EXPECT_EQ(answer.answered, answers);
    EXPECT_EQ(answer.sixel, answers);
    char sent[128] = {};
    ssize_t n = read(to_terminal[0], sent, sizeof sent - 1);
    EXPECT_GT(n, 0);
    EXPECT_NE(std::string(sent).find("\x1b[c"), std::string::npos) << "DA1 asked";
    EXPECT_NE(std::string(sent).find("\x1b_G"), std::string::npos) << "kitty graphics asked";
    for (int fd : {to_terminal[0], to_terminal[1], from_terminal[0], from_terminal[1]}) close(fd);
  }
}

// A mode 4 screen's dots (320 by 200, colour numbers) with glyphs put in.
struct Dots {
  std::vector<uint8_t> dots = std::vector<uint8_t>(320 * 200, 0);
  void adapter(const pc::MachineBlock& block, int row, int column, char c, uint8_t colour) {
    uint8_t rows[8];
    pc::graphics_glyph(block, static_cast<uint8_t>(c), rows);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
        if (rows[y] & (0x80 >> x)) dots[(row * 8 + y) * 320 + column * 8 + x] = colour;
  }
  // As GRTEXT draws: 3 by 8 glyphs on half cells of 4 dots.
  void small(int row, int half_column, const char* text, uint8_t colour) {
    for (int i = 0; text[i]; ++i)
      for (int k = 0; k < 24; ++k)
        if (fonts::kSmallFont[static_cast<unsigned char>(text[i])][k])
          dots[(row * 8 + k / 3) * 320 + (half_column + i) * 4 + k % 3] = colour;
  }
};

TEST(GraphicsTextTest, FindsRunsOfBothFontsOnWholeCells) {
  auto block = std::make_unique<pc::MachineBlock>();
  block->mode = 4;
  Dots d;
  for (int i = 0; const char c : std::string("What happens")) d.adapter(*block, 2, 3 + i++, c, 3);
  d.small(5, 13, "Right (R)", 2);  // starts on the second half of cell 6
  d.adapter(*block, 9, 0, 'A', 1);
  d.adapter(*block, 9, 1, 'B', 2);                         // another colour: its own run
  for (int y = 80; y < 88; ++y) d.dots[y * 320 + 80] = 1;  // a line: no glyph
  d.adapter(*block, 12, 12, 'X', 3);
  for (int y = 96; y < 104; ++y) d.dots[y * 320 + 100] = 1;  // through the X: no text there
  for (int x = 0; x < 8; ++x) d.dots[(13 * 8 + 4) * 320 + 200 + x] = 3;  // a dash across a cell
  d.adapter(*block, 15, 0, static_cast<char>(219), 3);                   // a solid block stays
  std::vector<host::TextRun> runs = host::find_text(*block, d.dots, 320);

  const struct {
    int row, first_cell, last_cell, x;
    std::u32string text;
    int colour;
  } expected[] = {
      {2, 3, 14, 24, U"What happens", 3},
      {5, 6, 10, 52, U"Right (R)", 2},
      {9, 0, 0, 0, U"A", 1},
      {9, 1, 1, 8, U"B", 2},
  };
  ASSERT_EQ(runs.size(), std::size(expected));
  for (std::size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(runs[i].row, expected[i].row);
    EXPECT_EQ(runs[i].first_cell, expected[i].first_cell);
    EXPECT_EQ(runs[i].last_cell, expected[i].last_cell);
    EXPECT_EQ(runs[i].x, expected[i].x);
    EXPECT_TRUE(runs[i].text == expected[i].text);
    EXPECT_EQ(runs[i].colour, expected[i].colour);
  }
}

// A picture's titles and axis labels, drawn in the adapter font at any dot: found where each
// character stands clear of other dots, as a run on the character row nearest its top. Lines,
// marks and bars are no text, nor is a glyph that touches a line.
TEST(GraphicsTextTest, FindsAdapterTextPlacedOffTheCells) {
  auto block = std::make_unique<pc::MachineBlock>();
  block->mode = 6;
  std::vector<uint8_t> dots(640 * 200, 0);
  auto text = [&](int x, int y, const std::string& s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
      uint8_t rows[8];
      pc::graphics_glyph(*block, static_cast<uint8_t>(s[i]), rows);
      for (int r = 0; r < 8; ++r)
        for (int d = 0; d < 8; ++d)
          if (rows[r] & (0x80 >> d)) dots[(y + r) * 640 + x + static_cast<int>(i) * 8 + d] = 1;
    }
  };
  auto fill = [&](int x0, int y0, int x1, int y1) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) dots[y * 640 + x] = 1;
  };
  text(101, 1, "I. CLUB MEMBERS");
  text(18, 11, "50");
  text(18, 69, "0");
  fill(40, 12, 40, 72);    // the axis, clear of the labels
  fill(43, 72, 304, 72);   // the base line
  fill(100, 40, 120, 71);  // a bar
  fill(200, 50, 204, 54);  // a point's mark
  text(300, 100, "7");
  fill(299, 98, 299, 110);  // a line touching the 7's left: no text
  text(499, 121, ".");      // punctuation alone is no text
  std::vector<host::TextRun> runs = host::find_text(*block, dots, 640);

  const struct {
    int row, x, y, end_x;
    std::u32string text;
  } expected[] = {
      {0, 101, 1, 101 + 15 * 8, U"I. CLUB MEMBERS"},
      {1, 18, 11, 34, U"50"},
      {9, 18, 69, 26, U"0"},
  };
  ASSERT_EQ(runs.size(), std::size(expected));
  for (std::size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(runs[i].row, expected[i].row);
    EXPECT_EQ(runs[i].x, expected[i].x);
    EXPECT_EQ(runs[i].y, expected[i].y);
    EXPECT_EQ(runs[i].end_x, expected[i].end_x);
    EXPECT_EQ(runs[i].first_cell, expected[i].x / 8);
    EXPECT_EQ(runs[i].last_cell, (expected[i].end_x - 1) / 8);
    EXPECT_TRUE(runs[i].text == expected[i].text);
    EXPECT_EQ(runs[i].colour, 1);
  }
}

TEST(GraphicsTextTest, ShortOrOddScreensFindNothing) {
  auto block = std::make_unique<pc::MachineBlock>();
  block->mode = 6;
  EXPECT_TRUE(host::find_text(*block, std::vector<uint8_t>(100, 1), 640).empty());
  EXPECT_TRUE(host::find_text(*block, std::vector<uint8_t>(644 * 200, 0), 644).empty());
}

}  // namespace
