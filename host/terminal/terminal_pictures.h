// Pictures in a terminal through libchafa: a mosaic of symbols cell by cell (blocks, sextants,
// braille), or sixel or kitty graphics; and the question that tells which of those the terminal
// can show.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/settings.h"
#include "libs/render/render.h"

namespace host {

// The largest character cell believed, in pixels: a terminal's answer (or its size ioctl) saying
// more is taken as this much.
constexpr int kMostCellWidth = 64, kMostCellHeight = 128;
// A picture of pixels is made at most this large (twice the PC's 640 by 480 at 4:3): its memory
// and bytes stay bounded whatever the terminal's size, and a larger terminal shows it smaller.
constexpr int kMostPictureWidth = 1280, kMostPictureHeight = 960;

// What a terminal said to the queries ask_terminal sends.
struct TerminalAnswer {
  bool answered = false;  // its primary device attributes came back
  bool sixel = false;     // attribute 4 among them
  bool kitty = false;     // the kitty graphics query was answered OK
  // Pixels of a character cell, 0 when not said, at most kMostCellWidth by kMostCellHeight.
  int cell_width = 0, cell_height = 0;
};

// The answers found in what the terminal sent; `complete` once the device attributes, which every
// terminal sends last, are in.
TerminalAnswer parse_terminal_answer(std::string_view bytes, bool& complete);

// Sends a kitty graphics query, a request for the cell size and DA1 to `out_fd`, then reads the
// answers from `in_fd` (a terminal in raw mode) for at most `timeout_ms`, so that a terminal that
// says nothing costs that long and no more.
TerminalAnswer ask_terminal(int in_fd, int out_fd, int timeout_ms);

// The way of drawing graphics for the setting and the answer (Auto: kitty, then sixel, then
// braille).
TerminalGraphics choose_graphics(TerminalGraphics wanted, const TerminalAnswer& answer);

// The dots of a rendered screen (render() uses the 16 CGA colours only) as CGA colour numbers.
std::vector<uint8_t> cga_numbers(const render::Image& image);

struct MosaicCell {
  char32_t character = U' ';
  uint32_t foreground = 0, background = 0;  // 0xRRGGBB
};

// `image` as `columns` by `rows` cells of the symbols of `kind` (Blocks, Sextants or Braille;
// plain ASCII when `unicode` is false), row by row.
std::vector<MosaicCell> mosaic(const render::Image& image, int columns, int rows,
                               TerminalGraphics kind, bool unicode);

// `image` scaled to `columns` by `rows` cells of `cell_width` by `cell_height` pixels as a sixel
// or kitty picture, drawn from the cursor's place (a kitty picture goes at no more than about the
// image's own resolution, for the terminal to scale).
std::string pixel_picture(const render::Image& image, int columns, int rows, int cell_width,
                          int cell_height, TerminalGraphics kind);

}  // namespace host
