/*
 * Turns the display memory of a machine block into text, a dump or RGB pixels, reading the block
 * without changing it. Graphics screens are read dot by dot through one helper that knows the
 * memory layout; text screens are read as pairs of character and attribute bytes. Text on a
 * graphics screen is found by comparing each 8 by 8 cell with the block's own glyphs, for the dump
 * and the list of rows alike. Pixels take their colours from constant tables, by way of the same
 * functions other callers use. Nothing is kept between calls.
 */
#include "libs/render/render.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <unordered_map>

namespace render {
namespace {

// Indexed by CGA colour: bit 0 is blue, bit 1 green, bit 2 red and bit 3 brightness. Colour 6 has
// its green halved, which makes it brown instead of dark yellow.
constexpr uint32_t kCgaColours[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                      0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                      0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
// Mode 4 colours 0-3 on palette 0 (green, red, brown) and palette 1 (cyan, magenta, white).
constexpr int kMediumPalettes[2][4] = {{0, 2, 4, 6}, {0, 3, 5, 7}};
constexpr int kHighColours[2] = {0, 15};

// The high-contrast set, by hue (colour & 7): papers for the dark and the light backgrounds,
// and the inks that stand at least 7:1 on every paper of their kind.
constexpr bool kLightBackground[16] = {false, false, true, true, false, false, false, true,
                                       false, false, true, true, true,  true,  true,  true};
// Must agree with kLightBackground entry by entry: a paper changed from dark to light without its
// flag would get ink from the wrong table.
constexpr uint32_t kHighPapers[16] = {0x000000, 0x000040, 0xD8FFD8, 0xD0FFFF, 0x380000, 0x300030,
                                      0x281800, 0xFFFFFF, 0x202020, 0x000058, 0xE8FFE8, 0xE8FFFF,
                                      0xFFE8E8, 0xFFE8FF, 0xFFFFD8, 0xFFFFFF};
constexpr uint32_t kInksOnDark[8] = {0xC0C0C0, 0xB0B0FF, 0x60FF60, 0x40FFFF,
                                     0xFF9898, 0xFF98FF, 0xFFFF40, 0xFFFFFF};
constexpr uint32_t kInksOnLight[8] = {0x000000, 0x0000C0, 0x005C00, 0x005454,
                                      0xA00000, 0x880088, 0x6C3C00, 0x404040};

constexpr int kRows = pc::kTextRows;
constexpr int kScanLines = 200;

int line_offset(int y) { return (y & 1) * 8192 + (y >> 1) * 80; }
bool medium(const pc::MachineBlock& b) { return b.mode == 4 || b.mode == 5; }
int dots_per_line(const pc::MachineBlock& b) { return medium(b) ? 320 : 640; }

// The leftmost dot is in the highest bits. In mode 4, x = 5 is in byte 1, shifted right by 4.
// Coordinates must be on the screen; dot_at is the entry that checks them.
int dot(const pc::MachineBlock& b, int y, int x) {
  if (medium(b)) return (b.display[line_offset(y) + x / 4] >> (6 - 2 * (x % 4))) & 3;
  return (b.display[line_offset(y) + x / 8] >> (7 - x % 8)) & 1;
}

void append_code(std::string& out, uint8_t code) {
  pc::append_utf8(out, code == 0 ? U' ' : pc::cp437_to_unicode(code));
}

// Puts the top row in the highest byte, so a whole glyph is one map key and a blank one is 0.
uint64_t pack(const uint8_t rows[8]) {
  uint64_t value = 0;
  for (int i = 0; i < 8; ++i) value = value << 8 | rows[i];
  return value;
}

// Glyph bits to the character they show; printable ASCII wins over the other codes.
std::unordered_map<uint64_t, uint8_t> glyph_index(const pc::MachineBlock& b) {
  std::unordered_map<uint64_t, uint8_t> index;
  auto add = [&](int code) {
    uint8_t rows[8];
    pc::graphics_glyph(b, static_cast<uint8_t>(code), rows);
    uint64_t key = pack(rows);
    // emplace leaves a key already present alone, so of codes with the same shape the first added
    // wins and the order of the loops below sets the preference. Blank glyphs are left out, as
    // recognise settles empty cells before any lookup.
    if (key) index.emplace(key, static_cast<uint8_t>(code));
  };
  for (int code = 33; code < 127; ++code) add(code);
  for (int code = 128; code < 256; ++code) add(code);
  for (int code = 1; code < 32; ++code) add(code);
  add(127);
  return index;
}

// Adds one line per text row to `out`. A cell matches only when its lit dots share one colour and
// form a glyph exactly; a letter cut out of a filled cell is looked up by the filled dots, so it
// is not found as that letter.
void recognise(const pc::MachineBlock& b, std::string& out, char unknown = '?') {
  auto index = glyph_index(b);
  int cols = pc::mode_columns(b.mode);
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < cols; ++column) {
      uint8_t rows[8] = {};
      int colour = 0;
      bool mixed = false;
      for (int line = 0; line < 8; ++line) {
        for (int x = 0; x < 8; ++x) {
          int c = dot(b, row * 8 + line, column * 8 + x);
          if (!c) continue;
          // `colour` holds the last lit dot's colour, 0 meaning none yet, so one change anywhere
          // in the cell marks it mixed.
          if (colour && c != colour) mixed = true;
          colour = c;
          rows[line] |= static_cast<uint8_t>(0x80 >> x);
        }
      }
      if (!colour) {
        out += ' ';
        continue;
      }
      auto found = mixed ? index.end() : index.find(pack(rows));
      if (found == index.end())
        out += unknown;
      else
        append_code(out, found->second);
    }
    out += '\n';
  }
}

}  // namespace

uint32_t cga_colour(int index) { return kCgaColours[index & 15]; }

CellColours text_colours(int foreground, int background, Contrast contrast) {
  foreground &= 15;
  background &= 15;
  if (contrast == Contrast::Normal) return {kCgaColours[foreground], kCgaColours[background]};
  CellColours colours;
  colours.paper = kHighPapers[background];
  // Compared on all four bits: 8 on 0 is not equal, and shows as bold 0xC0C0C0 on black.
  if (foreground == background) {
    colours.ink = colours.paper;
    return colours;
  }
  // The tables hold hues only, and bold carries the brightness they drop: 14 on 1 becomes 0xFFFF40
  // on 0x000040, drawn bold.
  colours.ink = (kLightBackground[background] ? kInksOnLight : kInksOnDark)[foreground & 7];
  colours.bold = (foreground & 8) != 0;
  return colours;
}

// Each channel is turned from its sRGB value to linear light before weighting. Taking the larger
// luminance on top makes the order of the arguments irrelevant, and the 0.05 keeps black from
// dividing by zero.
double contrast_ratio(uint32_t a, uint32_t b) {
  auto luminance = [](uint32_t rgb) {
    auto channel = [](uint32_t value) {
      double c = static_cast<double>(value & 255) / 255.0;
      return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(rgb >> 16) + 0.7152 * channel(rgb >> 8) + 0.0722 * channel(rgb);
  };
  double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

uint32_t dot_colour(int cga, Contrast contrast) {
  cga &= 15;
  if (contrast == Contrast::Normal) return kCgaColours[cga];
  // Colour 0 is set apart because entry 0 of the ink table is a light grey, which colour 8 gets.
  return cga == 0 ? 0 : kInksOnDark[cga & 7];
}

// A cell is its character byte, then its attribute byte, so with 80 columns row 1 starts at byte
// 160. `row` must be 0 to kRows - 1.
std::string text_row(const pc::MachineBlock& b, int row) {
  int cols = pc::mode_columns(b.mode);
  std::string out;
  for (int column = 0; column < cols; ++column)
    append_code(out, b.display[(row * cols + column) * 2]);
  return out;
}

int dot_at(const pc::MachineBlock& b, int y, int x) {
  if (!pc::mode_is_graphics(b.mode) || y < 0 || y >= kScanLines || x < 0 || x >= dots_per_line(b))
    return -1;
  return dot(b, y, x);
}

std::vector<std::string> screen_text(const pc::MachineBlock& b) {
  std::vector<std::string> rows;
  if (!pc::mode_is_graphics(b.mode)) {
    for (int row = 0; row < kRows; ++row) rows.push_back(text_row(b, row));
    return rows;
  }
  std::string text;
  recognise(b, text, ' ');
  std::size_t start = 0;
  // recognise ends the last row with a newline too, so nothing is left over after the loop.
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    rows.push_back(text.substr(start, end - start));
  return rows;
}

std::string dump(const pc::MachineBlock& b) {
  std::string out;
  char header[96];
  std::snprintf(header, sizeof header, "mode %d palette %d cursor %d %d %s\n", b.mode, b.palette,
                b.cursor_row, b.cursor_col, (b.cursor_start & 0x20) ? "hidden" : "shown");
  out += header;
  if (pc::mode_is_graphics(b.mode)) {
    int width = dots_per_line(b);
    for (int y = 0; y < kScanLines; ++y) {
      // The digit is the dot's number in memory, before any palette: a mode 4 dot of 3 is written
      // '3' on either palette.
      for (int x = 0; x < width; ++x) out += static_cast<char>('0' + dot(b, y, x));
      out += '\n';
    }
    out += "text\n";
    recognise(b, out);
    return out;
  }
  int cols = pc::mode_columns(b.mode);
  for (int row = 0; row < kRows; ++row) out += text_row(b, row) + '\n';
  out += "attributes\n";
  static const char kHex[] = "0123456789abcdef";
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < cols; ++column) {
      uint8_t attribute = b.display[(row * cols + column) * 2 + 1];
      out += kHex[attribute >> 4];
      out += kHex[attribute & 15];
    }
    out += '\n';
  }
  return out;
}

Image render(const pc::MachineBlock& b, const RenderOptions& options) {
  Image image;
  bool graphics = pc::mode_is_graphics(b.mode);
  int cols = pc::mode_columns(b.mode);
  image.width = graphics ? dots_per_line(b) : cols * 8;
  image.height = kScanLines;
  image.rgb.resize(static_cast<std::size_t>(image.width) * image.height * 3);
  auto put = [&](int x, int y, uint32_t rgb) {
    uint8_t* pixel = &image.rgb[(static_cast<std::size_t>(y) * image.width + x) * 3];
    pixel[0] = static_cast<uint8_t>(rgb >> 16);
    pixel[1] = static_cast<uint8_t>(rgb >> 8);
    pixel[2] = static_cast<uint8_t>(rgb);
  };
  if (graphics) {
    for (int y = 0; y < kScanLines; ++y)
      for (int x = 0; x < image.width; ++x) {
        int c = dot(b, y, x);
        // Mode 4 dots go through the palette first: dot 3 on palette 1 is colour 7, so 0xAAAAAA in
        // normal contrast.
        put(x, y,
            dot_colour(medium(b) ? kMediumPalettes[b.palette & 1][c] : kHighColours[c],
                       options.contrast));
      }
    return image;
  }
  const uint8_t* font = pc::adapter_font();
  bool cursor_shown = options.cursor && !(b.cursor_start & 0x20);
  // Masked to the eight lines of a cell, which also drops the hidden flag, bit 5, from the start
  // line.
  int cursor_first = b.cursor_start & 7, cursor_last = b.cursor_end & 7;
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < cols; ++column) {
      const uint8_t* cell = b.display + (row * cols + column) * 2;
      // The background has three bits, since bit 7 means blinking: 0x9E is colour 14 on 1,
      // blinking.
      CellColours colours = text_colours(cell[1] & 15, (cell[1] >> 4) & 7, options.contrast);
      if (options.blink_phase && (cell[1] & 0x80)) colours.ink = colours.paper;
      bool at_cursor = cursor_shown && row == b.cursor_row && column == b.cursor_col;
      for (int line = 0; line < 8; ++line) {
        uint8_t bits = font[cell[0] * 8 + line];
        // 0x18 becomes 0x1C. The shift drops a dot in the last column, so bold never spills into
        // the next cell.
        if (colours.bold) bits |= static_cast<uint8_t>(bits >> 1);
        if (at_cursor &&
            (cursor_first <= cursor_last ? line >= cursor_first && line <= cursor_last
                                         : line >= cursor_first || line <= cursor_last))
          bits = 0xFF;
        for (int x = 0; x < 8; ++x)
          put(column * 8 + x, row * 8 + line, (bits & (0x80 >> x)) ? colours.ink : colours.paper);
      }
    }
  }
  return image;
}

}  // namespace render
