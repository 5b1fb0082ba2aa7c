// The video BIOS, read back from display memory.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "pc/pc.h"

namespace {

// Calls the video services, then reads the result back as raw display bytes or, in graphics modes,
// dot by dot. Text cells are a character byte followed by an attribute byte; graphics lines are 80
// bytes each, even lines in the first 8192 bytes and odd lines in the second. The fixture gives
// each test a fresh machine in mode 3, and its helpers take the row width from the current mode,
// so a test sets the mode before using them. The font and code page tests at the end work on plain
// tables and need no machine.
class VideoTest : public ::testing::Test {
 protected:
  std::unique_ptr<pc::Machine> machine = pc::Machine::create(true, 0);
  pc::Video& video = machine->video();
  const pc::MachineBlock& block = machine->block();

  // Meaningful in text modes only. With 80 columns, row 1 column 1 is byte (80 + 1) * 2 = 162, and
  // its attribute is byte 163.
  uint8_t character(int row, int column) const {
    return block.display[(row * mode_cols() + column) * 2];
  }
  uint8_t attribute(int row, int column) const {
    return block.display[(row * mode_cols() + column) * 2 + 1];
  }
  int mode_cols() const { return pc::mode_columns(block.mode); }
  std::string row_text(int row) const {
    std::string text;
    for (int column = 0; column < mode_cols(); ++column) text += char(character(row, column));
    return text;
  }
  // The cast keeps character codes above 127 from turning negative where char is signed.
  void type(const std::string& text) {
    for (char c : text) video.teletype(static_cast<uint8_t>(c));
  }
  // Colours of the 8 by 8 dots of a character cell, row-major.
  std::vector<int> cell_dots(int row, int column) const {
    // Dot i of the result is line i / 8, position i % 8, the same numbering that lit() uses, so
    // the two can be compared index by index.
    std::vector<int> dots;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) dots.push_back(video.get_dot(row * 8 + y, column * 8 + x));
    return dots;
  }
  void fill_cell_dots(int row, int column, uint8_t colour) {
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) video.plot_dot(row * 8 + y, column * 8 + x, colour);
  }
  // The leftmost dot is the top bit of each glyph byte: index 10 is byte 1, mask 0x80 >> 2 = 0x20.
  static bool lit(const uint8_t glyph[8], int index) {
    return glyph[index / 8] & (0x80 >> index % 8);
  }
};

TEST_F(VideoTest, MachineStartsInClearedColourText) {
  EXPECT_EQ(video.current_mode(), 3);
  EXPECT_EQ(block.cursor_row, 0);
  EXPECT_EQ(block.cursor_col, 0);
  EXPECT_EQ(block.cursor_start, 6);
  EXPECT_EQ(block.cursor_end, 7);
  for (int row = 0; row < 25; ++row)
    for (int column = 0; column < 80; ++column) {
      ASSERT_EQ(character(row, column), ' ');
      ASSERT_EQ(attribute(row, column), 7);
    }
}

TEST_F(VideoTest, SetModeClearsAndHomesTheCursor) {
  struct Case {
    int mode;
    int columns;
    bool graphics;
  };
  // Mode 9 stands for a number with no layout of its own: it is reported back as 9 but behaves as
  // 80-column text.
  for (Case c : {Case{0, 40, false}, Case{1, 40, false}, Case{2, 80, false}, Case{3, 80, false},
                 Case{4, 40, true}, Case{5, 40, true}, Case{6, 80, true}, Case{9, 80, false}}) {
    SCOPED_TRACE(c.mode);
    // Fills all of display memory, beyond the visible screen too, with a value that no cleared
    // mode leaves behind, so an incomplete clear shows up.
    for (std::size_t offset = 0; offset < pc::kDisplayBytes; ++offset)
      video.put_display_byte(static_cast<uint16_t>(offset), 0x5A, true);
    video.move_cursor(7, 9);
    uint32_t redraw = block.redraw;
    video.set_mode(c.mode);
    EXPECT_EQ(video.current_mode(), c.mode);
    EXPECT_EQ(video.columns(), c.columns);
    EXPECT_EQ(video.graphics(), c.graphics);
    EXPECT_EQ(block.cursor_row, 0);
    EXPECT_EQ(block.cursor_col, 0);
    EXPECT_NE(block.redraw, redraw);
    // Text modes clear to a space with attribute 7 in alternating bytes, graphics modes to zero,
    // over the whole of display memory.
    for (std::size_t i = 0; i < pc::kDisplayBytes; ++i)
      ASSERT_EQ(block.display[i], c.graphics ? 0 : (i % 2 ? 7 : ' ')) << i;
  }
}

TEST_F(VideoTest, PutCellWritesCountCellsAndLeavesTheCursor) {
  struct Case {
    int count;
    int written;
  };
  for (Case c : {Case{0, 0}, Case{1, 1}, Case{20, 20}}) {
    SCOPED_TRACE(c.count);
    // Wipes the bar left by the previous case, so only this case's cells can carry 0x70.
    video.clear_screen();
    video.move_cursor(4, 10);
    video.put_cell(' ', 0x70, c.count);
    EXPECT_EQ(block.cursor_row, 4);
    EXPECT_EQ(block.cursor_col, 10);
    for (int column = 0; column < 80; ++column) {
      bool in_bar = column >= 10 && column < 10 + c.written;
      EXPECT_EQ(attribute(4, column), in_bar ? 0x70 : 7) << column;
      EXPECT_EQ(character(4, column), ' ');
    }
  }
}

TEST_F(VideoTest, PutCellRunsOnInMemoryOrderAndStopsAtTheEndOfDisplayMemory) {
  // Two cells remain on row 0, so a count of 4 continues into columns 0 and 1 of row 1.
  video.move_cursor(0, 78);
  video.put_cell('X', 0x1E, 4);
  EXPECT_EQ(row_text(0).substr(78), "XX");
  EXPECT_EQ(row_text(1).substr(0, 3), "XX ");
  EXPECT_EQ(attribute(1, 1), 0x1E);

  video.move_cursor(102, 60);  // cell 8220: past the 8192 cells of display memory
  // A count of -1 behaves as a very large one, not as zero: the same count below does write a
  // cell. Here the start already lies outside, so nothing may be written.
  video.put_cell('Y', 0x1E, -1);
  video.move_cursor(102, 31);  // cell 8191: the very last one
  // One cell fits and the run must stop there, because the mode and cursor fields follow display
  // memory in the block.
  video.put_cell('Z', 0x2F, -1);
  EXPECT_EQ(block.display[pc::kDisplayBytes - 2], 'Z');
  EXPECT_EQ(block.display[pc::kDisplayBytes - 1], 0x2F);
  EXPECT_EQ(block.mode, 3);  // the registers after display memory are untouched
}

TEST_F(VideoTest, MediumResolutionCellReplacesOrCombines) {
  video.set_mode(4);
  uint8_t glyph[8];
  video.glyph('A', glyph);
  // Attributes from 128 up combine by exclusive or: 131 is 128 + 3, so lit dots become 1 ^ 3 = 2
  // and unlit dots keep their 1, while 129 gives 1 ^ 1 = 0. Below 128 the cell is replaced and
  // unlit dots become 0.
  struct Case {
    uint8_t attribute;
    int glyph_colour;
    int other_colour;
  };
  // The cell first shows colour 1 everywhere.
  for (Case c : {Case{3, 3, 0}, Case{131, 1 ^ 3, 1}, Case{2, 2, 0}, Case{129, 0, 1}}) {
    SCOPED_TRACE(int(c.attribute));
    fill_cell_dots(3, 5, 1);
    video.move_cursor(3, 5);
    video.put_cell('A', c.attribute, 1);
    std::vector<int> dots = cell_dots(3, 5);
    for (int i = 0; i < 64; ++i)
      ASSERT_EQ(dots[i], lit(glyph, i) ? c.glyph_colour : c.other_colour) << i;
  }
}

TEST_F(VideoTest, HighResolutionCellIgnoresTheColourBits) {
  video.set_mode(6);
  uint8_t glyph[8];
  video.glyph('Q', glyph);
  struct Case {
    uint8_t attribute;
    int glyph_dot;
    int other_dot;
  };
  // Even attribute 0 draws lit dots here; only bit 128 matters. The cell starts fully lit, so
  // combining turns the glyph's dots off and leaves the rest on. 176 is 128 + 48 and acts just
  // like 128.
  for (Case c : {Case{48, 1, 0}, Case{7, 1, 0}, Case{0, 1, 0}, Case{128, 0, 1}, Case{176, 0, 1}}) {
    SCOPED_TRACE(int(c.attribute));
    fill_cell_dots(24, 79, 1);
    video.move_cursor(24, 79);
    video.put_cell('Q', c.attribute, 1);
    std::vector<int> dots = cell_dots(24, 79);
    for (int i = 0; i < 64; ++i) ASSERT_EQ(dots[i], lit(glyph, i) ? c.glyph_dot : c.other_dot);
  }
}

TEST_F(VideoTest, GraphicsCharactersUseTheTwoBankLayout) {
  video.set_mode(6);
  video.move_cursor(1, 3);    // scan lines 8-15, byte 3 of each
  video.put_cell(219, 1, 1);  // the full block: every dot lit
  for (int line = 8; line < 16; ++line)
    EXPECT_EQ(block.display[(line & 1) * 8192 + (line >> 1) * 80 + 3], 0) << "upper half: none";
  video.move_cursor(1, 3);
  video.put_cell('_', 1, 1);
  uint8_t glyph[8];
  video.glyph('_', glyph);
  // At one bit per dot a glyph row is stored unchanged, so each display byte equals the font byte.
  for (int line = 0; line < 8; ++line) {
    int y = 8 + line;
    EXPECT_EQ(block.display[(y & 1) * 8192 + (y >> 1) * 80 + 3], glyph[line]);
  }

  video.set_mode(4);
  video.move_cursor(0, 1);  // bytes 2 and 3 of scan lines 0-7
  video.put_cell('_', 2, 1);
  // Mode 4 has two bits per dot, so one glyph byte spreads over two display bytes: bit n becomes
  // colour 2 at bits 2n and 2n + 1. A row of 0x81 would give 0x8002. The first byte holds the left
  // half and so forms the high part of the comparison.
  for (int line = 0; line < 8; ++line) {
    int offset = (line & 1) * 8192 + (line >> 1) * 80 + 2;
    uint16_t expected = 0;
    for (int bit = 0; bit < 8; ++bit)
      if (glyph[line] & (1 << bit)) expected |= 2 << (2 * bit);
    EXPECT_EQ(block.display[offset] << 8 | block.display[offset + 1], expected);
  }
}

TEST_F(VideoTest, UpperCharactersComeFromTheTableBehindTheVector) {
  for (int mode : {4, 6}) {
    SCOPED_TRACE(mode);
    video.set_mode(mode);
    // The first round leaves the vector set, so it is cleared again before the check without a
    // table.
    machine->set_vector_1f(0, 0);
    video.move_cursor(2, 2);
    video.put_cell(200, 1, 1);
    for (int dot : cell_dots(2, 2)) ASSERT_EQ(dot, 0) << "no table: nothing lit";

    auto address = machine->keep_resident(1024);
    ASSERT_TRUE(address);
    const uint8_t shape[8] = {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81};
    // The table starts at character 128, so the shape of 200 lies (200 - 128) * 8 = 576 bytes in.
    // Only those 8 bytes are filled, as no other upper character is drawn.
    ASSERT_TRUE(machine->write_resident(*address + (200 - 128) * 8, shape, 8));
    machine->set_vector_1f(static_cast<uint16_t>(*address >> 4), *address & 15);
    video.move_cursor(2, 2);
    video.put_cell(200, 1, 1);
    std::vector<int> dots = cell_dots(2, 2);
    for (int i = 0; i < 64; ++i) ASSERT_EQ(dots[i], lit(shape, i) ? 1 : 0) << i;
  }
}

TEST_F(VideoTest, BlankRegionCornersIncluded) {
  struct Case {
    int top, left, bottom, right;
    int cells;
  };
  // The fourth region runs past both edges and is clipped to rows 23 and 24, columns 78 and 79,
  // leaving 4 cells. In the last one top lies below bottom, so nothing is blanked.
  for (Case c : {Case{5, 5, 5, 5, 1}, Case{2, 3, 4, 6, 12}, Case{0, 0, 24, 79, 2000},
                 Case{23, 78, 30, 90, 4}, Case{6, 5, 5, 5, 0}}) {
    SCOPED_TRACE(testing::Message() << c.top << "," << c.left << "," << c.bottom << "," << c.right);
    video.set_mode(3);
    video.move_cursor(0, 0);
    // 25 rows of 80 make 2000 cells, so the visible page is filled and any cell blanked by mistake
    // stands out.
    video.put_cell('#', 0x4E, 2000);
    video.blank_region(c.top, c.left, c.bottom, c.right, 0x1F);
    int blanked = 0;
    for (int row = 0; row < 25; ++row)
      for (int column = 0; column < 80; ++column) {
        bool inside = row >= c.top && row <= c.bottom && column >= c.left && column <= c.right;
        ASSERT_EQ(character(row, column), inside ? ' ' : '#');
        ASSERT_EQ(attribute(row, column), inside ? 0x1F : 0x4E);
        blanked += inside;
      }
    EXPECT_EQ(blanked, c.cells);
  }
}

TEST_F(VideoTest, BlankRegionInGraphicsClearsCharacterCells) {
  for (int mode : {4, 6}) {
    SCOPED_TRACE(mode);
    video.set_mode(mode);
    int width = mode == 4 ? 320 : 640;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < width; ++x) video.plot_dot(y, x, 1);
    video.blank_region(3, 4, 3, 4, 0);
    for (int y = 16; y < 40; ++y)
      for (int x = 24; x < 48; ++x) {
        bool inside = y >= 24 && y < 32 && x >= 32 && x < 40;
        ASSERT_EQ(video.get_dot(y, x), inside ? 0 : 1) << y << "," << x;
      }
  }
}

TEST_F(VideoTest, ClearScreenHomesAndBlanksInAttributeSeven) {
  video.move_cursor(0, 0);
  // Uses an attribute other than 7, so a clear that reset only the characters would be noticed.
  video.put_cell('#', 0x4E, 2000);
  video.move_cursor(12, 40);
  video.clear_screen();
  EXPECT_EQ(block.cursor_row, 0);
  EXPECT_EQ(block.cursor_col, 0);
  for (int row = 0; row < 25; ++row)
    for (int column = 0; column < 80; ++column) {
      ASSERT_EQ(character(row, column), ' ');
      ASSERT_EQ(attribute(row, column), 7);
    }
}

TEST_F(VideoTest, DotsOffTheScreenAreIgnoredAndReadNonZero) {
  struct Case {
    int mode, y, x;
  };
  // The width limit follows the mode, 320 dots for 40 columns and 640 for 80, and text modes have
  // the same limits. Each point is tried both replacing and combining.
  for (Case c : {Case{4, -1, 0}, Case{4, 0, -1}, Case{4, 200, 0}, Case{4, 0, 320}, Case{6, 0, 640},
                 Case{6, 200, 639}, Case{6, -5, -5}, Case{6, 32767, 32767}, Case{3, -1, 0},
                 Case{3, 0, -1}, Case{3, 200, 0}, Case{3, 0, 640}, Case{1, 0, 320}}) {
    SCOPED_TRACE(testing::Message() << c.mode << " " << c.y << "," << c.x);
    video.set_mode(c.mode);
    // block.display is live memory, so a copy is needed to compare against.
    std::vector<uint8_t> before(block.display, block.display + pc::kDisplayBytes);
    video.plot_dot(c.y, c.x, 3);
    video.plot_dot(c.y, c.x, 0x83);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), block.display));
    // Only a non-zero answer is promised; the exact value is left open.
    EXPECT_NE(video.get_dot(c.y, c.x), 0);
  }
}

TEST_F(VideoTest, DotsOnATextScreenReadZeroWhateverItShows) {
  for (int mode : {3, 1}) {
    SCOPED_TRACE(mode);
    video.set_mode(mode);
    video.move_cursor(0, 0);
    video.put_cell(219, 0x4E, 2000);  // full blocks everywhere
    const int width = video.columns() * 8;
    // The corners and one inner dot are on the screen, so they read 0, which tells them apart from
    // points off the screen.
    for (auto [y, x] : {std::pair{0, 0}, std::pair{4, 3}, std::pair{199, width - 1}})
      EXPECT_EQ(video.get_dot(y, x), 0) << y << "," << x;
  }
}

TEST_F(VideoTest, DotsReplaceOrCombine) {
  video.set_mode(4);
  video.plot_dot(1, 5, 2);  // odd line: second bank; x 5 is dot 1 of byte 1
  // Four dots share a byte with the leftmost in the top two bits, so dot 1 sits in bits 5 and 4.
  EXPECT_EQ(block.display[8192 + 1], 2 << 4);
  EXPECT_EQ(video.get_dot(1, 5), 2);
  // Bit 0x80 asks for exclusive or: 2 ^ 3 = 1. Without it, as in the next call, the colour
  // replaces the old one.
  video.plot_dot(1, 5, 0x83);
  EXPECT_EQ(video.get_dot(1, 5), 1);
  video.plot_dot(1, 5, 0);
  EXPECT_EQ(video.get_dot(1, 5), 0);
  EXPECT_EQ(video.get_dot(1, 4), 0);

  video.set_mode(6);
  video.plot_dot(2, 9, 1);  // even line 2: first bank, row 1; x 9 is bit 6 of byte 1
  EXPECT_EQ(block.display[80 + 1], 0x40);
  // 1 ^ 1 = 0, so drawing a dot twice in this way removes it.
  video.plot_dot(2, 9, 0x81);
  EXPECT_EQ(video.get_dot(2, 9), 0);
}

TEST_F(VideoTest, PaletteAndDisplayBytes) {
  video.set_mode(4);
  video.select_palette(0);
  EXPECT_EQ(block.palette, 0);
  video.select_palette(3);
  EXPECT_EQ(block.palette, 1);

  video.put_display_byte(0x4001, 0x0F, true);  // wraps into the 16 KB
  EXPECT_EQ(block.display[1], 0x0F);
  // False merges the byte with what is there, true overwrites it. 0x0F and 0xF0 share no bits, so
  // this pins that both survive, not which operation merges them.
  video.put_display_byte(1, 0xF0, false);
  EXPECT_EQ(block.display[1], 0xFF);
  video.put_display_byte(1, 0x11, true);
  EXPECT_EQ(block.display[1], 0x11);
}

TEST_F(VideoTest, TeletypeControlCharacters) {
  type("HELLO\r\nWORLD");
  EXPECT_EQ(row_text(0).substr(0, 6), "HELLO ");
  EXPECT_EQ(row_text(1).substr(0, 6), "WORLD ");
  EXPECT_EQ(block.cursor_row, 1);
  EXPECT_EQ(block.cursor_col, 5);

  // The cursor goes from column 5 back to 3, where X replaces the L; the D after it shows that
  // backspace does not erase.
  type("\b\bX");  // back two, no erase
  EXPECT_EQ(row_text(1).substr(0, 6), "WORXD ");
  type("\r\b\a");  // backspace stops at column 0; the bell leaves the screen alone
  EXPECT_EQ(block.cursor_col, 0);
  type("\n");  // line feed keeps the column
  type("ab");
  type("\n");
  // The first line feed led from row 1 to row 2, where "ab" was typed; the second goes to row 3
  // and stays in column 2.
  EXPECT_EQ(block.cursor_row, 3);
  EXPECT_EQ(block.cursor_col, 2);
  EXPECT_EQ(row_text(2).substr(0, 3), "ab ");
}

TEST_F(VideoTest, TeletypeKeepsTheCellAttributeAndWrapsAtTheRowEnd) {
  video.move_cursor(0, 0);
  // Colours row 0 alone, so the z that wraps on to row 1 must show attribute 7: teletype takes the
  // colour of the cell it lands on, not of the one before.
  video.put_cell(' ', 0x1E, 80);
  video.move_cursor(0, 78);
  type("xyz");
  EXPECT_EQ(character(0, 78), 'x');
  EXPECT_EQ(attribute(0, 78), 0x1E);
  EXPECT_EQ(character(0, 79), 'y');
  EXPECT_EQ(character(1, 0), 'z');
  EXPECT_EQ(attribute(1, 0), 7);
  EXPECT_EQ(block.cursor_row, 1);
  EXPECT_EQ(block.cursor_col, 1);
}

TEST_F(VideoTest, TeletypeScrollsAtTheBottomRow) {
  for (int mode : {3, 1}) {
    SCOPED_TRACE(mode);
    video.set_mode(mode);
    video.move_cursor(24, 0);
    // The cursor stands on this coloured cell when the first scroll happens. The bottom row must
    // still end in attribute 7, so new rows do not inherit it.
    video.put_cell(' ', 0x4F, 1);
    video.move_cursor(0, 0);
    for (int line = 1; line <= 30; ++line) type("line " + std::to_string(line) + "\r\n");
    for (int row = 0; row < 24; ++row) {
      std::string expected = "line " + std::to_string(row + 7);
      // The extra column with its blank makes sure that no remains of longer text follow the
      // number.
      EXPECT_EQ(row_text(row).substr(0, expected.size() + 1), expected + " ");
    }
    EXPECT_EQ(row_text(24), std::string(mode_cols(), ' '));
    for (int column = 0; column < mode_cols(); ++column) EXPECT_EQ(attribute(24, column), 7);
    EXPECT_EQ(block.cursor_row, 24);
    EXPECT_EQ(block.cursor_col, 0);
  }
}

TEST_F(VideoTest, TeletypeInGraphicsDrawsAndScrollsScanLines) {
  video.set_mode(6);
  uint8_t glyph[8];
  video.glyph('H', glyph);
  type("H");
  EXPECT_EQ(block.cursor_col, 1);
  std::vector<int> dots = cell_dots(0, 0);
  for (int i = 0; i < 64; ++i) ASSERT_EQ(dots[i], lit(glyph, i) ? 1 : 0);
  video.move_cursor(24, 0);
  type("\n");  // the H moves off the top; row 24 becomes empty
  for (int dot : cell_dots(0, 0)) ASSERT_EQ(dot, 0);

  video.set_mode(4);
  video.move_cursor(24, 39);
  // The character is drawn on row 24 before the scroll carries it up to row 23. Teletype draws in
  // colour 3 in this mode, where mode 6 above used 1.
  type("H");  // last cell: the line wraps and the screen scrolls
  dots = cell_dots(23, 39);
  for (int i = 0; i < 64; ++i) ASSERT_EQ(dots[i], lit(glyph, i) ? 3 : 0);
  EXPECT_EQ(block.cursor_row, 24);
  EXPECT_EQ(block.cursor_col, 0);
}

TEST_F(VideoTest, EveryChangeBumpsTheRedrawCounter) {
  uint32_t before = block.redraw;
  video.move_cursor(1, 1);
  video.put_cell('a', 7, 1);
  video.teletype('b');
  video.cursor_lines(0x20, 13);
  // Each call counts exactly once, even teletype, which both writes a cell and moves the cursor,
  // and the two calls that touch only the cursor. Unsigned subtraction stays right if the counter
  // wraps.
  EXPECT_EQ(block.redraw - before, 4u);
}

TEST(AdapterFont, HasEveryPrintableShape) {
  const uint8_t* font = pc::adapter_font();
  for (int code = 0; code < 256; ++code) {
    bool blank = true;
    for (int row = 0; row < 8; ++row) blank = blank && font[code * 8 + row] == 0;
    // The font holds 8 bytes for each of the 256 codes, so the upper half has shapes here too,
    // although graphics modes take those characters from the table behind the vector.
    EXPECT_EQ(blank, code == 0 || code == 32 || code == 255) << code;
  }
  // Distinct shapes for the characters the course shows most.
  EXPECT_NE(std::memcmp(font + 'A' * 8, font + 'B' * 8, 8), 0);
  EXPECT_NE(std::memcmp(font + 16 * 8, font + 17 * 8, 8), 0);
  const uint8_t full_block[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(std::memcmp(font + 219 * 8, full_block, 8), 0);
}

TEST(CodePage437, RoundTripsEveryCode) {
  // Getting every code back also proves that no two codes share a Unicode character, since one of
  // them would then return the other's number.
  for (int code = 0; code < 256; ++code)
    EXPECT_EQ(pc::unicode_to_cp437(pc::cp437_to_unicode(static_cast<uint8_t>(code))), code);
  struct Case {
    char32_t unicode;
    int code;
  };
  // Characters outside the code page give -1, including one whose value does not fit in 16 bits.
  for (Case c : {Case{U'A', 65}, Case{U'▲', 30}, Case{U'²', 253}, Case{U'╔', 201}, Case{U'█', 219},
                 Case{U'€', -1}, Case{U'β', 225}, Case{0x1F600, -1}})
    EXPECT_EQ(pc::unicode_to_cp437(c.unicode), c.code) << static_cast<uint32_t>(c.unicode);
}

}  // namespace
