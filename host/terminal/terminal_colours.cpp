/*
 * Turns CGA colour numbers into curses colour pairs for terminals with 8, 16, 256 or direct RGB
 * colours. start() reads what curses reports and settles the colour kind, so it has to run after
 * curses has set up colour and before a pair is asked for. pair() serves text and dot_pair()
 * serves picture dots; both pick RGB colours through render and hand them to colour_pair(), which
 * maps them to terminal colours and remembers the pair by slot.
 */
#include "host/terminal/terminal_colours.h"

#include "libs/render/render.h"

namespace host {
namespace {

constexpr int kCubeLevels[6] = {0, 95, 135, 175, 215, 255};
constexpr double kHighContrastLeast = 7.0;  // WCAG AAA for text

// Squared, since callers only compare distances. The casts to int come before subtracting because
// unsigned differences would wrap.
int distance(uint32_t a, uint32_t b) {
  int dr = static_cast<int>(a >> 16 & 255) - static_cast<int>(b >> 16 & 255);
  int dg = static_cast<int>(a >> 8 & 255) - static_cast<int>(b >> 8 & 255);
  int db = static_cast<int>(a & 255) - static_cast<int>(b & 255);
  return dr * dr + dg * dg + db * db;
}

}  // namespace

// Takes 16 to 255. From 16 comes a 6x6x6 cube, red slowest: 196 gives cube 180, so levels 5, 0, 0,
// or 0xff0000. From 232 come greys, 8 to 238 in steps of 10.
uint32_t palette_256_colour(int index) {
  if (index >= 232) {
    uint32_t grey = static_cast<uint32_t>(8 + (index - 232) * 10);
    return grey << 16 | grey << 8 | grey;
  }
  int cube = index - 16;
  return static_cast<uint32_t>(kCubeLevels[cube / 36]) << 16 |
         static_cast<uint32_t>(kCubeLevels[cube / 6 % 6]) << 8 |
         static_cast<uint32_t>(kCubeLevels[cube % 6]);
}

// Skips indexes 0 to 15, whose colours vary between terminals. On a tie the lower index stays.
int nearest_palette_256(uint32_t rgb) {
  int best = 16;
  for (int index = 16; index < 256; ++index)
    if (distance(palette_256_colour(index), rgb) < distance(palette_256_colour(best), rgb))
      best = index;
  return best;
}

// If no entry reaches the contrast, the plain nearest one is returned.
int nearest_palette_256(uint32_t rgb, uint32_t against, double least_contrast) {
  int best = -1;
  for (int index = 16; index < 256; ++index)
    if (render::contrast_ratio(palette_256_colour(index), against) >= least_contrast &&
        (best < 0 ||
         distance(palette_256_colour(index), rgb) < distance(palette_256_colour(best), rgb)))
      best = index;
  return best < 0 ? nearest_palette_256(rgb) : best;
}

int nearest_cga(uint32_t rgb) {
  int best = 0;
  for (int index = 1; index < 16; ++index)
    if (distance(render::cga_colour(index), rgb) < distance(render::cga_colour(best), rgb))
      best = index;
  return best;
}

// Swaps the red and blue bits and keeps the bright bit: CGA 12 becomes 1 + 8 = 9.
int ansi_colour(int cga) {
  // The CGA numbers its colours blue, green, red; ANSI red, green, blue.
  static const int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kAnsi[cga & 7] + (cga & 8);
}

void TerminalPalette::start(TerminalColours wanted, render::Contrast contrast) {
  colour_ = has_colors();
  colours_ = COLORS;
  contrast_ = contrast;
  kind_ = wanted;
  if (kind_ == TerminalColours::Auto) {
    if (colours_ >= 0x1000000)
      kind_ = TerminalColours::Direct;
    else if (colours_ >= 256)
      kind_ = TerminalColours::Palette256;
    else
      kind_ = TerminalColours::Sixteen;
  }
  // The order lets an unsupported Direct fall through both steps to Sixteen.
  if (kind_ == TerminalColours::Direct && colours_ < 0x1000000) kind_ = TerminalColours::Palette256;
  if (kind_ == TerminalColours::Palette256 && colours_ < 256) kind_ = TerminalColours::Sixteen;
}

// With 16 colours, the CGA colour nearest to `rgb` (each CGA colour is its own).
int TerminalPalette::terminal_colour(uint32_t rgb) const {
  switch (kind_) {
    case TerminalColours::Direct:
      return static_cast<int>(rgb);
    case TerminalColours::Palette256:
      return nearest_palette_256(rgb);
    default: {
      int best = 0;
      for (int cga = 1; cga < 16; ++cga)
        if (distance(render::cga_colour(cga), rgb) < distance(render::cga_colour(best), rgb))
          best = cga;
      return colours_ >= 16 ? ansi_colour(best) : ansi_colour(best) & 7;
    }
  }
}

// A slot keeps the colours of its first successful call. Pair 0 means not made yet, and is also
// returned when pairs run out or curses refuses one; a later call then tries again.
int TerminalPalette::colour_pair(int slot, uint32_t foreground, uint32_t background) {
  int& pair = pairs_[static_cast<std::size_t>(slot)];
  if (pair == 0 && next_pair_ < COLOR_PAIRS) {
    int ink = terminal_colour(foreground), paper = terminal_colour(background);
    // The palette's steps are coarse: high-contrast text keeps its contrast on the paper it gets.
    if (kind_ == TerminalColours::Palette256 && contrast_ == render::Contrast::High &&
        foreground != background && slot < 256)
      ink = nearest_palette_256(foreground, palette_256_colour(paper), kHighContrastLeast);
    if (init_extended_pair(next_pair_, ink, paper) == OK) pair = next_pair_++;
  }
  return pair;
}

int TerminalPalette::pair(int foreground, int background, attr_t& attributes) {
  attributes = A_NORMAL;
  foreground &= 15;
  background &= 15;
  if (!colour_) {
    // Without colour, reverse video marks the brighter-numbered paper: 0 on 7 is reversed, 7 on 0
    // is not.
    if (background > foreground) attributes |= A_REVERSE;
    return 0;
  }
  render::CellColours colours = render::text_colours(foreground, background, contrast_);
  if (colours.bold) attributes |= A_BOLD;
  if (contrast_ == render::Contrast::Normal && kind_ == TerminalColours::Sixteen && colours_ < 16) {
    if (foreground & 8) attributes |= A_BOLD;  // bright text the only way an 8-colour terminal can
    colours.ink = render::cga_colour(foreground & 7);
  }
  return colour_pair(foreground * 16 + background, colours.ink, colours.paper);
}

int TerminalPalette::dot_pair(int upper, int lower, attr_t& attributes) {
  attributes = A_NORMAL;
  upper &= 15;
  lower &= 15;
  if (!colour_) return pair(upper, lower, attributes);
  // Dots use slots 256 to 511, apart from text's 0 to 255, because the same two numbers can need
  // different colours there.
  return colour_pair(256 + upper * 16 + lower, render::dot_colour(upper, contrast_),
                     render::dot_colour(lower, contrast_));
}

}  // namespace host
