#include "host/terminal/terminal_colours.h"

#include "host/render.h"

namespace host {
namespace {

constexpr int kCubeLevels[6] = {0, 95, 135, 175, 215, 255};

int distance(uint32_t a, uint32_t b) {
  int dr = static_cast<int>(a >> 16 & 255) - static_cast<int>(b >> 16 & 255);
  int dg = static_cast<int>(a >> 8 & 255) - static_cast<int>(b >> 8 & 255);
  int db = static_cast<int>(a & 255) - static_cast<int>(b & 255);
  return dr * dr + dg * dg + db * db;
}

uint32_t palette_256(int index) {
  if (index >= 232) {
    uint32_t grey = static_cast<uint32_t>(8 + (index - 232) * 10);
    return grey << 16 | grey << 8 | grey;
  }
  int cube = index - 16;
  return static_cast<uint32_t>(kCubeLevels[cube / 36]) << 16 |
         static_cast<uint32_t>(kCubeLevels[cube / 6 % 6]) << 8 |
         static_cast<uint32_t>(kCubeLevels[cube % 6]);
}

}  // namespace

int nearest_palette_256(uint32_t rgb) {
  int best = 16;
  for (int index = 16; index < 256; ++index)
    if (distance(palette_256(index), rgb) < distance(palette_256(best), rgb)) best = index;
  return best;
}

int nearest_cga(uint32_t rgb) {
  int best = 0;
  for (int index = 1; index < 16; ++index)
    if (distance(cga_colour(index), rgb) < distance(cga_colour(best), rgb)) best = index;
  return best;
}

int ansi_colour(int cga) {
  // The CGA numbers its colours blue, green, red; ANSI red, green, blue.
  static const int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kAnsi[cga & 7] + (cga & 8);
}

void TerminalPalette::start(TerminalColours wanted) {
  colour_ = has_colors();
  colours_ = COLORS;
  kind_ = wanted;
  if (kind_ == TerminalColours::Auto) {
    if (colours_ >= 0x1000000)
      kind_ = TerminalColours::Direct;
    else if (colours_ >= 256)
      kind_ = TerminalColours::Palette256;
    else
      kind_ = TerminalColours::Sixteen;
  }
  if (kind_ == TerminalColours::Direct && colours_ < 0x1000000) kind_ = TerminalColours::Palette256;
  if (kind_ == TerminalColours::Palette256 && colours_ < 256) kind_ = TerminalColours::Sixteen;
}

int TerminalPalette::terminal_colour(int cga) const {
  switch (kind_) {
    case TerminalColours::Direct:
      return static_cast<int>(cga_colour(cga));
    case TerminalColours::Palette256:
      return nearest_palette_256(cga_colour(cga));
    default:
      return colours_ >= 16 ? ansi_colour(cga) : ansi_colour(cga) & 7;
  }
}

int TerminalPalette::pair(int foreground, int background, attr_t& attributes) {
  attributes = A_NORMAL;
  if (!colour_) {
    if (background > foreground) attributes |= A_REVERSE;
    return 0;
  }
  if (kind_ == TerminalColours::Sixteen && colours_ < 16) {
    if (foreground & 8) attributes |= A_BOLD;  // bright text the only way an 8-colour terminal can
    foreground &= 7;
    background &= 7;
  }
  int& slot = pairs_[(foreground & 15) * 16 + (background & 15)];
  if (slot == 0 && next_pair_ < COLOR_PAIRS) {
    if (init_extended_pair(next_pair_, terminal_colour(foreground), terminal_colour(background)) ==
        OK)
      slot = next_pair_++;
  }
  return slot;
}

}  // namespace host
