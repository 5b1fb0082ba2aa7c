// Pure rendering of a machine block, for the host and the authoring tools: the text dump of a
// screen, RGB pixels at the adapter's own resolution, and PNG files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pc/pc.h"

namespace render {

// The colours every front-end shows: the CGA's own, or a high-contrast set for low vision.
enum class Contrast { Normal, High };

// The screen in the dump format: a header line "mode M palette P cursor R C shown|hidden", then
// in text modes 25 lines of characters (UTF-8), "attributes" and 25 lines of two lower-case hex
// digits per cell; in graphics modes 200 lines of one digit per dot, "text" and 25 lines of the
// characters recognised in the 8 by 8 cells (space: empty, '?': anything else).
std::string dump(const pc::MachineBlock& block);
// One row of a text mode screen as the dump writes it: its characters in UTF-8, code 0 a space.
std::string text_row(const pc::MachineBlock& block, int row);
// The colour number of the dot at row y, column x of a graphics screen; -1 off the screen or in
// a text mode.
int dot_at(const pc::MachineBlock& block, int y, int x);
// The 25 rows of text the screen shows, in UTF-8: a text mode's characters, or in graphics modes
// the characters recognised as in the dump, with a blank for a cell that shows none.
std::vector<std::string> screen_text(const pc::MachineBlock& block);

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // width * height * 3 bytes, rows top first
};

struct RenderOptions {
  bool cursor = false;       // draw the text cursor when it is shown
  bool blink_phase = false;  // the off phase of blinking: characters with attribute bit 7 vanish
  Contrast contrast = Contrast::Normal;
};

// The screen as the CGA shows it: 640x200 for 80-column text and mode 6, 320x200 for mode 4 and
// the 40-column text modes.
Image render(const pc::MachineBlock& block, const RenderOptions& options = {});

// One of the CGA's 16 colours as 0xRRGGBB.
uint32_t cga_colour(int index);

// How a text cell shows: its ink (the character's dots) and paper as 0xRRGGBB, and whether the
// character is drawn bold (each lit dot also lights the dot to its right).
struct CellColours {
  uint32_t ink = 0, paper = 0;
  bool bold = false;
};
// The colours of a text cell of CGA foreground and background 0-15. Normal: the CGA's own. High:
// dark backgrounds turn nearly black and light ones nearly white (keeping a tint of their hue),
// the text takes the colour of its hue that stands at least 7:1 against any of them, a bright
// foreground is drawn bold, and a foreground equal to its background stays invisible.
CellColours text_colours(int foreground, int background, Contrast contrast);
// The contrast ratio of two colours 0xRRGGBB as WCAG 2 defines it: 1 (the same) to 21 (black and
// white).
double contrast_ratio(uint32_t a, uint32_t b);
// The colour a dot of CGA colour 0-15 shows in graphics modes: in high contrast, colour 0 black
// and the others the colour of their hue that stands at least 7:1 against black.
uint32_t dot_colour(int cga, Contrast contrast);

// The image encoded as PNG; false (errno set) for an image without pixels.
bool encode_png(const Image& image, std::string& bytes);
// The image as the PNG file `path`, written as every output file is (false, errno set).
bool write_png(const Image& image, const std::string& path);

}  // namespace render
