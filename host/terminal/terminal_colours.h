// The CGA's 16 colours in a terminal: its direct colours when it has them, else the nearest of
// the 256-colour palette, else the 16 (or 8) ANSI colours.
#pragma once

#include <curses.h>

#include <array>

#include "host/settings.h"

namespace host {

// The colour of the xterm 256-colour palette (16-255) nearest to 0xRRGGBB.
int nearest_palette_256(uint32_t rgb);
// A colour of that palette (16-255) as 0xRRGGBB.
uint32_t palette_256_colour(int index);
// The nearest colour of that palette that stands at least `least_contrast` against `against`
// (the nearest of all when none does).
int nearest_palette_256(uint32_t rgb, uint32_t against, double least_contrast);
// The CGA colour (0-15) nearest to 0xRRGGBB.
int nearest_cga(uint32_t rgb);
// The ANSI colour number (0-15) of CGA colour `cga` (0-15).
int ansi_colour(int cga);

class TerminalPalette {
 public:
  // Chooses how colours are given; call after start_color().
  void start(TerminalColours wanted, render::Contrast contrast = render::Contrast::Normal);
  // The colour pair number and extra attributes for a text cell of CGA foreground and
  // background 0-15, and for two graphics dots of CGA colours 0-15.
  int pair(int foreground, int background, attr_t& attributes);
  int dot_pair(int upper, int lower, attr_t& attributes);
  TerminalColours kind() const { return kind_; }

 private:
  TerminalColours kind_ = TerminalColours::Sixteen;
  bool colour_ = false;
  int colours_ = 8;
  render::Contrast contrast_ = render::Contrast::Normal;
  std::array<int, 512> pairs_{};  // text cells, then dots; 0: not made yet
  int next_pair_ = 1;
  int terminal_colour(uint32_t rgb) const;
  int colour_pair(int slot, uint32_t foreground, uint32_t background);
};

}  // namespace host
