// The CGA's colours in the terminal's palettes.
#include <gtest/gtest.h>

#include "host/render.h"
#include "host/terminal/terminal_colours.h"

namespace host {
namespace {

TEST(TerminalColours, CgaColoursInTheAnsiAnd256ColourPalettes) {
  struct Case {
    int cga;
    int ansi;
    int palette_256;
  };
  const Case cases[] = {
      {0, 0, 16},   {1, 4, 19},    {2, 2, 34},    {3, 6, 37},    {4, 1, 124},  {5, 5, 127},
      {6, 3, 130},  {7, 7, 248},   {8, 8, 240},   {9, 12, 63},   {10, 10, 83}, {11, 14, 87},
      {12, 9, 203}, {13, 13, 207}, {14, 11, 227}, {15, 15, 231},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ansi_colour(c.cga), c.ansi) << "CGA colour " << c.cga;
    EXPECT_EQ(nearest_palette_256(cga_colour(c.cga)), c.palette_256) << "CGA colour " << c.cga;
  }
}

}  // namespace
}  // namespace host
