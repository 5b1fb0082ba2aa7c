// The high-contrast colour set: a table of the course's kinds of screens, rendered as the window
// and the page show them, where every text stands 7:1 (WCAG AAA) on its background, highlighted
// text stays distinct from normal text, and a graph's colours stay distinct from each other.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "host/terminal/terminal_colours.h"
#include "libs/render/render.h"

namespace {

using render::Contrast;

TEST(ContrastRatio, FollowsWcag) {
  EXPECT_NEAR(render::contrast_ratio(0x000000, 0xFFFFFF), 21.0, 1e-9);
  EXPECT_NEAR(render::contrast_ratio(0xFFFFFF, 0x000000), 21.0, 1e-9);
  EXPECT_NEAR(render::contrast_ratio(0x777777, 0x777777), 1.0, 1e-9);
  EXPECT_NEAR(render::contrast_ratio(0x777777, 0xFFFFFF), 4.48,
              0.01);  // the best-known grey
}

class ContrastTest : public ::testing::Test {
 protected:
  std::unique_ptr<pc::Machine> machine = pc::Machine::create(true, 0);
  pc::Video& video = machine->video();

  void show(int row, int column, const std::string& text, uint8_t attribute) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      video.move_cursor(row, column + static_cast<int>(i));
      video.put_cell(static_cast<uint8_t>(text[i]), attribute, 1);
    }
  }
  // The colours of the text cells [column, column + length) of `row` as drawn: how many dots of
  // each colour.
  static std::map<uint32_t, int> cell_colours(const render::Image& image, int row, int column,
                                              int length) {
    std::map<uint32_t, int> colours;
    for (int y = row * 8; y < row * 8 + 8; ++y)
      for (int x = column * 8; x < (column + length) * 8; ++x) {
        const uint8_t* p = &image.rgb[(static_cast<std::size_t>(y) * image.width + x) * 3];
        ++colours[uint32_t{p[0]} << 16 | p[1] << 8 | p[2]];
      }
    return colours;
  }
};

// What a text looks like: its paper (the colour of most dots), its ink, and how many dots are ink.
struct Look {
  uint32_t paper = 0, ink = 0;
  int ink_dots = 0;
};

Look look_of(const std::map<uint32_t, int>& colours) {
  Look look;
  int most = -1;
  for (auto [colour, dots] : colours)
    if (dots > most) most = dots, look.paper = colour;
  for (auto [colour, dots] : colours)
    if (colour != look.paper) look.ink = colour, look.ink_dots += dots;
  return look;
}

TEST_F(ContrastTest, TextOfEveryKindOfScreenStandsSevenToOneAndHighlightsStayDistinct) {
  struct Case {
    const char* screen;
    uint8_t normal, highlight;  // attributes
  };
  const Case cases[] = {
      {"main menu window: white on blue, light red highlights", 0x17, 0x1C},
      {"question: black on cyan, red highlights", 0x30, 0x34},
      {"title: red on white", 0x74, 0x74},
      {"monochrome: normal and reverse", 0x07, 0x70},
      {"status: yellow on black, blue highlight", 0x0E, 0x01},
      {"white and bright white on black", 0x07, 0x0F},
      {"light green on brown, bright on grey", 0x6A, 0x7F},
      {"blinking bright white on red", 0xCF, 0x4F},
  };
  const std::string normal_text = "Normal", highlight_text = "Bright";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen);
    video.set_mode(3);
    show(4, 10, normal_text, c.normal);
    show(4, 20, highlight_text, c.highlight);
    for (bool blink_off : {false, true}) {
      render::Image image = render::render(
          machine->block(), {.blink_phase = blink_off, .contrast = render::Contrast::High});
      Look normal = look_of(cell_colours(image, 4, 10, 6));
      Look highlight = look_of(cell_colours(image, 4, 20, 6));
      if (blink_off && (c.normal & 0x80)) {
        EXPECT_EQ(normal.ink_dots, 0) << "blinking text vanishes in its off phase";
        continue;
      }
      EXPECT_GE(render::contrast_ratio(normal.ink, normal.paper), 7.0);
      EXPECT_GE(render::contrast_ratio(highlight.ink, highlight.paper), 7.0);
      if (c.normal != c.highlight) {
        EXPECT_TRUE(normal.ink != highlight.ink || normal.paper != highlight.paper ||
                    highlight.ink_dots > normal.ink_dots + 20)
            << "highlighted text looks like normal text";
      }
    }
  }
}

// Every foreground on every background: 7:1, and on one background no two foregrounds look
// alike (another ink, or the same ink bold); a foreground equal to its background stays hidden.
TEST(HighContrastColours, EveryTextCellIsReadableAndDistinct) {
  for (int background = 0; background < 16; ++background) {
    std::set<std::pair<uint32_t, bool>> looks;
    for (int foreground = 0; foreground < 16; ++foreground) {
      render::CellColours colours =
          render::text_colours(foreground, background, render::Contrast::High);
      if (foreground == background) {
        EXPECT_EQ(colours.ink, colours.paper);
        continue;
      }
      EXPECT_GE(render::contrast_ratio(colours.ink, colours.paper), 7.0)
          << foreground << " on " << background;
      EXPECT_TRUE(looks.insert({colours.ink, colours.bold}).second)
          << foreground << " on " << background << " looks like another foreground";
      // The terminal's 256 colours keep the contrast on the paper they give.
      int paper = host::nearest_palette_256(colours.paper);
      int ink = host::nearest_palette_256(colours.ink, host::palette_256_colour(paper), 7.0);
      EXPECT_GE(
          render::contrast_ratio(host::palette_256_colour(ink), host::palette_256_colour(paper)),
          7.0)
          << foreground << " on " << background << " in 256 colours";
    }
  }
  // Normal contrast is the CGA's own.
  render::CellColours cga = render::text_colours(12, 1, render::Contrast::Normal);
  EXPECT_EQ(cga.ink, render::cga_colour(12));
  EXPECT_EQ(cga.paper, render::cga_colour(1));
  EXPECT_FALSE(cga.bold);
}

TEST_F(ContrastTest, GraphsKeepTheirColoursApartAndStandOnBlack) {
  struct Case {
    const char* screen;
    int mode, palette, colours;
  };
  const Case cases[] = {
      {"labs: 320x200 palette 0", 4, 0, 4},
      {"title picture: 320x200 palette 1", 4, 1, 4},
      {"practice graphs: 640x200", 6, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen);
    video.set_mode(c.mode);
    video.select_palette(c.palette);
    for (int colour = 0; colour < c.colours; ++colour)
      for (int y = 0; y < 8; ++y) video.plot_dot(y, colour * 8, static_cast<uint8_t>(colour));
    render::Image image = render::render(machine->block(), {.contrast = render::Contrast::High});
    std::vector<uint32_t> shown;
    for (int colour = 0; colour < c.colours; ++colour) {
      const uint8_t* p = &image.rgb[static_cast<std::size_t>(colour * 8) * 3];
      shown.push_back(uint32_t{p[0]} << 16 | p[1] << 8 | p[2]);
    }
    EXPECT_EQ(shown[0], 0x000000u);
    for (int a = 1; a < c.colours; ++a) {
      EXPECT_GE(render::contrast_ratio(shown[a], shown[0]), 7.0) << "colour " << a;
      for (int b = 1; b < a; ++b) EXPECT_NE(shown[a], shown[b]) << "colours " << a << ", " << b;
    }
  }
}

}  // namespace
