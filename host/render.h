// Pure rendering of a machine block: the text dump of a screen, RGB pixels at the adapter's own
// resolution, and PNG files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pc/pc.h"

namespace host {

// The screen in the dump format: a header line "mode M palette P cursor R C shown|hidden", then
// in text modes 25 lines of characters (UTF-8), "attributes" and 25 lines of two lower-case hex
// digits per cell; in graphics modes 200 lines of one digit per dot, "text" and 25 lines of the
// characters recognised in the 8 by 8 cells (space: empty, '?': anything else).
std::string dump(const pc::MachineBlock& block);
// One row of a text mode screen as the dump writes it: its characters in UTF-8, code 0 a space.
std::string text_row(const pc::MachineBlock& block, int row);
// A character of the Basic Multilingual Plane (every code page 437 character) as UTF-8.
void append_utf8(std::string& out, char32_t ch);

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // width * height * 3 bytes, rows top first
};

struct RenderOptions {
  bool cursor = false;       // draw the text cursor when it is shown
  bool blink_phase = false;  // the off phase of blinking: characters with attribute bit 7 vanish
};

// The screen as the CGA shows it: 640x200 for 80-column text and mode 6, 320x200 for mode 4 and
// the 40-column text modes.
Image render(const pc::MachineBlock& block, const RenderOptions& options = {});

// One of the CGA's 16 colours as 0xRRGGBB.
uint32_t cga_colour(int index);

bool write_png(const Image& image, const std::string& path);

}  // namespace host
