// The CGA's colours in the terminal's palettes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "host/terminal/terminal_colours.h"
#include "libs/render/render.h"

namespace host {
namespace {

// The 16 ANSI colours as a terminal with the PC's own palette (the Linux console's default)
// shows them: red, green, blue in bits 0 to 2, brightness in bit 3, colour 3 brown.
uint32_t pc_palette_ansi(int ansi) {
  if (ansi == 3) return 0xAA5500;
  const uint32_t on = ansi & 8 ? 0xFF : 0xAA, off = ansi & 8 ? 0x55 : 0x00;
  return (ansi & 1 ? on : off) << 16 | (ansi & 2 ? on : off) << 8 | (ansi & 4 ? on : off);
}

TEST(TerminalColours, EachCgaColourIsTheAnsiColourThatShowsIt) {
  std::set<int> used;
  for (int cga = 0; cga < 16; ++cga) {
    const int ansi = ansi_colour(cga);
    ASSERT_GE(ansi, 0);
    ASSERT_LT(ansi, 16);
    used.insert(ansi);
    EXPECT_EQ(pc_palette_ansi(ansi), render::cga_colour(cga)) << "CGA colour " << cga;
  }
  EXPECT_EQ(used.size(), 16u);
}

// xterm's 256 colours: the 6x6x6 cube from 16, the grey ramp from 232.
TEST(TerminalColours, ThePaletteIsXtermsAndItsColoursMapToThemselves) {
  EXPECT_EQ(palette_256_colour(16), 0x000000u);
  EXPECT_EQ(palette_256_colour(196), 0xFF0000u);
  EXPECT_EQ(palette_256_colour(67), 0x5F87AFu);
  EXPECT_EQ(palette_256_colour(231), 0xFFFFFFu);
  EXPECT_EQ(palette_256_colour(232), 0x080808u);
  EXPECT_EQ(palette_256_colour(255), 0xEEEEEEu);
  for (int index = 16; index < 256; ++index) {
    EXPECT_EQ(palette_256_colour(nearest_palette_256(palette_256_colour(index))),
              palette_256_colour(index))
        << index;
  }
}

// In 256 colours every CGA colour stays apart from the others, each channel within half of the
// palette's widest step (0 to 95) of the CGA's.
TEST(TerminalColours, CgaColoursStayDistinctAndCloseInThe256ColourPalette) {
  std::set<int> used;
  for (int cga = 0; cga < 16; ++cga) {
    const int index = nearest_palette_256(render::cga_colour(cga));
    used.insert(index);
    for (int shift : {0, 8, 16}) {
      const int want = static_cast<int>(render::cga_colour(cga) >> shift & 0xFF);
      const int got = static_cast<int>(palette_256_colour(index) >> shift & 0xFF);
      EXPECT_LE(std::abs(want - got), 48) << "CGA colour " << cga << " as " << index;
    }
  }
  EXPECT_EQ(used.size(), 16u);
}

}  // namespace
}  // namespace host
