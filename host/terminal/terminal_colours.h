// The CGA's 16 colours in a terminal: its direct colours when it has them, else the nearest of
// the 256-colour palette, else the 16 (or 8) ANSI colours.
#pragma once

#include <curses.h>

#include <array>

#include "host/settings.h"

namespace host {

// The colour of the xterm 256-colour palette (16-255) nearest to 0xRRGGBB.
int nearest_palette_256(uint32_t rgb);
// The CGA colour (0-15) nearest to 0xRRGGBB.
int nearest_cga(uint32_t rgb);
// The ANSI colour number (0-15) of CGA colour `cga` (0-15).
int ansi_colour(int cga);

class TerminalPalette {
 public:
  // Chooses how colours are given; call after start_color().
  void start(TerminalColours wanted);
  // The colour pair number and extra attributes for CGA foreground and background 0-15.
  int pair(int foreground, int background, attr_t& attributes);
  TerminalColours kind() const { return kind_; }

 private:
  TerminalColours kind_ = TerminalColours::Sixteen;
  bool colour_ = false;
  int colours_ = 8;
  std::array<int, 256> pairs_{};  // 0: not made yet
  int next_pair_ = 1;
  int terminal_colour(int cga) const;
};

}  // namespace host
