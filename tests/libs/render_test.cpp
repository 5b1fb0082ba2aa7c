// Dumps, pixels and PNG files of a machine's screen.
#include "libs/render/render.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Draws on a machine's screen through its video calls and checks the results of the render
// functions: the text dump, the RGB image and the PNG file. Each test gets a machine of its own;
// tests draw through video, and the render functions read block. Both are references into the
// machine, which must therefore stay declared before them. In graphics modes the dump has to
// recover characters from the dots, so those tests also cover cells that match no character.
class RenderTest : public ::testing::Test {
 protected:
  std::unique_ptr<pc::Machine> machine = pc::Machine::create(true, 0);
  pc::Video& video = machine->video();
  const pc::MachineBlock& block = machine->block();

  std::vector<std::string> dump_lines() {
    std::vector<std::string> lines;
    std::istringstream in(render::dump(block));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  void show(int row, int column, const char* text, uint8_t attribute) {
    // The cursor is set for each character, so the text's place does not depend on whether
    // put_cell moves it. Nothing wraps here: the caller keeps the text within the row.
    for (; *text; ++text, ++column) {
      video.move_cursor(row, column);
      video.put_cell(static_cast<uint8_t>(*text), attribute, 1);
    }
  }
  static uint32_t pixel(const render::Image& image, int x, int y) {
    // Rows follow each other without padding, three bytes a pixel: in an image 320 wide, x 7 and y
    // 5 start at (5 * 320 + 7) * 3 = 4821.
    const uint8_t* p = &image.rgb[(static_cast<std::size_t>(y) * image.width + x) * 3];
    return uint32_t{p[0]} << 16 | p[1] << 8 | p[2];
  }
};

TEST_F(RenderTest, TextDumpShowsCharactersAndAttributes) {
  show(0, 0, "HELLO", 0x1E);
  video.move_cursor(1, 0);
  video.put_cell(0xC9, 0x70, 1);  // box corner
  video.move_cursor(1, 1);
  video.put_cell(0, 0x07, 1);  // code 0 shows as a space
  video.move_cursor(1, 2);
  video.put_cell(0xFD, 0x8F, 1);
  video.move_cursor(23, 5);
  video.cursor_lines(7, 7);
  auto lines = dump_lines();
  // A heading, 25 rows of characters, the word "attributes" and 25 rows of attributes, so the
  // attributes of row r are in lines[27 + r]. At two hex digits a cell, 80 columns make 160
  // characters.
  ASSERT_EQ(lines.size(), 1u + 25 + 1 + 25);
  EXPECT_EQ(lines[0], "mode 3 palette 0 cursor 23 5 shown");
  EXPECT_EQ(lines[1], "HELLO" + std::string(75, ' '));
  EXPECT_EQ(lines[2], "╔ ²" + std::string(77, ' '));
  EXPECT_EQ(lines[25], std::string(80, ' '));
  EXPECT_EQ(lines[26], "attributes");
  EXPECT_EQ(lines[27].substr(0, 12), "1e1e1e1e1e07");
  EXPECT_EQ(lines[28].substr(0, 8),
            "7007"
            "8f07");
  for (int row = 0; row < 25; ++row) EXPECT_EQ(lines[27 + row].size(), 160u);

  video.cursor_lines(0x20, 13);
  video.set_mode(1);
  // Hidden again after the mode change, so the result does not depend on whether set_mode resets
  // the cursor's shape.
  video.cursor_lines(0x20, 13);
  lines = dump_lines();
  EXPECT_EQ(lines[0], "mode 1 palette 0 cursor 0 0 hidden");
  EXPECT_EQ(lines[1].size(), 40u);
  EXPECT_EQ(lines[27].size(), 80u);
}

TEST_F(RenderTest, GraphicsDumpShowsDotsAndRecognisedCharacters) {
  video.set_mode(4);
  video.select_palette(0);
  show(0, 0, "Hi", 2);
  show(0, 2, "X", 3);
  video.move_cursor(0, 3);  // two colours in one cell: not a character
  video.put_cell('O', 1, 1);
  // Column 24 is the first dot of cell 3. The high bit asks for exclusive-or: 3 over an unlit dot
  // stays 3, over the letter's colour 1 it gives 2, so the cell holds a second colour either way.
  video.plot_dot(0, 24, 0x83);
  video.plot_dot(199, 319, 3);
  video.move_cursor(24, 39);
  video.put_cell('#', 0x81, 1);  // exclusive-or over the dot of colour 3
  auto lines = dump_lines();
  ASSERT_EQ(lines.size(), 1u + 200 + 1 + 25);
  EXPECT_EQ(lines[0], "mode 4 palette 0 cursor 24 39 shown");
  for (int y = 1; y <= 200; ++y) ASSERT_EQ(lines[y].size(), 320u);
  uint8_t glyph[8];
  video.glyph('H', glyph);
  for (int x = 0; x < 8; ++x) EXPECT_EQ(lines[1][x], (glyph[0] & (0x80 >> x)) ? '2' : '0');
  video.glyph('#', glyph);
  // The glyph's last dot falls on the dot of colour 3 plotted before: if lit, 3 exclusive-or 1
  // gives 2, otherwise the 3 remains.
  EXPECT_EQ(lines[200][319], (glyph[7] & 1) ? '2' : '3');
  EXPECT_EQ(lines[201], "text");
  EXPECT_EQ(lines[202], "HiX?" + std::string(36, ' '));
  EXPECT_EQ(lines[226], std::string(39, ' ') + "?");  // two colours in the cell
}

TEST_F(RenderTest, GraphicsDumpRecognisesUpperCharactersOnlyFromTheTable) {
  video.set_mode(6);
  video.move_cursor(0, 0);
  video.put_cell(200, 1, 1);  // no table: nothing lit
  // Room for the 128 characters from 128 to 255 at 8 bytes each.
  auto address = machine->keep_resident(1024);
  ASSERT_TRUE(address);
  // Character 200 lies (200 - 128) * 8 = 576 bytes into the table, while the adapter's font is
  // indexed from character 0.
  ASSERT_TRUE(machine->write_resident(*address + (200 - 128) * 8, pc::adapter_font() + 200 * 8, 8));
  // The vector takes a segment and an offset: an address of 0x12345 is split into 0x1234 and 5.
  machine->set_vector_1f(static_cast<uint16_t>(*address >> 4), *address & 15);
  video.move_cursor(0, 1);
  video.put_cell(200, 1, 1);
  auto lines = dump_lines();
  EXPECT_EQ(lines[0], "mode 6 palette 0 cursor 0 1 shown");
  EXPECT_EQ(lines[1].size(), 640u);
  EXPECT_EQ(lines[202], " ╚" + std::string(78, ' '));
}

TEST_F(RenderTest, ImagesHaveTheAdaptersResolutionAndColours) {
  struct Case {
    int mode;
    int palette;
    int width;
    uint32_t colour3;  // what dot colour 3 (or the cell's foreground) shows as
  };
  for (Case c : {Case{3, 0, 640, 0x00AAAA}, Case{1, 0, 320, 0x00AAAA}, Case{4, 0, 320, 0xAA5500},
                 Case{4, 1, 320, 0xAAAAAA}, Case{6, 0, 640, 0xFFFFFF}}) {
    SCOPED_TRACE(testing::Message() << c.mode << "/" << c.palette);
    video.set_mode(c.mode);
    video.select_palette(c.palette);
    if (pc::mode_is_graphics(c.mode)) {
      // plot_dot takes the row first and pixel takes x first, so this dot is read back as pixel 7,
      // 5.
      video.plot_dot(5, 7, 3);
    } else {
      video.move_cursor(0, 0);
      // The block fills x 0 to 7 of the first cell, so pixel 7, 5 shows the foreground, 3; the
      // space beside it shows the background, 6, from x 8 on.
      video.put_cell(219, 0x63, 1);  // full block in cyan on brown
      video.move_cursor(0, 1);
      video.put_cell(' ', 0x63, 1);
    }
    render::Image image = render::render(block);
    EXPECT_EQ(image.width, c.width);
    EXPECT_EQ(image.height, 200);
    ASSERT_EQ(image.rgb.size(), std::size_t(c.width) * 200 * 3);
    EXPECT_EQ(pixel(image, 7, 5), c.colour3);
    EXPECT_EQ(pixel(image, c.width - 1, 199), 0u);
    if (!pc::mode_is_graphics(c.mode)) {
      EXPECT_EQ(pixel(image, 8, 0), 0xAA5500u);
    }
  }
}

TEST_F(RenderTest, BlinkPhaseAndCursorAreOptional) {
  video.move_cursor(0, 0);
  video.put_cell(219, 0x9E, 1);  // blinking yellow on blue
  video.move_cursor(2, 3);
  video.cursor_lines(7, 7);
  render::Image steady = render::render(block);
  EXPECT_EQ(pixel(steady, 0, 0), 0xFFFF55u);
  EXPECT_EQ(pixel(steady, 3 * 8, 2 * 8 + 7), 0u);
  render::Image blinking = render::render(block, {.cursor = true, .blink_phase = true});
  // In the blink phase a blinking character gives way to its background, blue.
  EXPECT_EQ(pixel(blinking, 0, 0), 0x0000AAu);
  EXPECT_EQ(pixel(blinking, 3 * 8, 2 * 8 + 7), 0xAAAAAAu);
  EXPECT_EQ(pixel(blinking, 3 * 8, 2 * 8 + 6), 0u);
}

TEST_F(RenderTest, PngHoldsTheImage) {
  video.set_mode(4);
  video.plot_dot(0, 1, 2);
  render::Image image = render::render(block);
  char path[] = "/tmp/render_testXXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  // mkstemp is used only for a unique name; write_png gets the path, so the descriptor is not
  // needed.
  close(fd);
  ASSERT_TRUE(render::write_png(image, path));

  png_image read{};
  read.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&read, path));
  // The format must be set before PNG_IMAGE_SIZE, which computes the buffer's size from it.
  read.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(read));
  ASSERT_TRUE(png_image_finish_read(&read, nullptr, pixels.data(), 0, nullptr));
  EXPECT_EQ(read.width, 320u);
  EXPECT_EQ(read.height, 200u);
  EXPECT_EQ(pixels, image.rgb);
  std::remove(path);

  EXPECT_FALSE(render::write_png(image, "/nonexistent-dir/x.png"));
  // The path itself could be written a moment ago, so this refusal comes from the empty image.
  EXPECT_FALSE(render::write_png(render::Image{}, path));
}

}  // namespace
