// The video BIOS over the CGA display memory of the machine block.
#include <time.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "pc/pc.h"

namespace pc {
namespace {

constexpr int kBankBytes = 8192;
constexpr int kBytesPerLine = 80;
constexpr int kScanLines = 200;
constexpr int kTextCells = kDisplayBytes / 2;
constexpr uint8_t kCursorStart = 6, kCursorEnd = 7;  // the shape the BIOS sets with a mode
constexpr unsigned kBellHz = 896, kBellMs = 250;

int line_offset(int y) { return (y & 1) * kBankBytes + (y >> 1) * kBytesPerLine; }

bool medium_resolution(int mode) { return mode == 4 || mode == 5; }

// A glyph row of 8 dots as 16 bits of 2-bit dots in `colour`, leftmost dot in the high bits.
uint16_t widen(uint8_t row, uint8_t colour) {
  uint16_t dots = 0;
  for (int bit = 0; bit < 8; ++bit)
    if (row & (1 << bit)) dots |= static_cast<uint16_t>(colour << (2 * bit));
  return dots;
}

}  // namespace

int mode_columns(int mode) { return mode == 0 || mode == 1 || medium_resolution(mode) ? 40 : 80; }

bool mode_is_graphics(int mode) { return medium_resolution(mode) || mode == 6; }

void graphics_glyph(const MachineBlock& block, uint8_t character, uint8_t out[8]) {
  const uint8_t* source = character < 128 ? adapter_font() + character * 8 : nullptr;
  if (character >= 128)
    if (const uint8_t* upper = upper_font(block)) source = upper + (character - 128) * 8;
  for (int row = 0; row < 8; ++row) out[row] = source ? source[row] : 0;
}

Video::Video(Machine& machine) : machine_(machine) {}

MachineBlock& Video::block() const { return *machine_.block_; }

void Video::changed() { machine_.display_changed(); }

// The classic pace: each request takes about as long as the original PC's video BIOS took for it
// (the 80-column text scroll waited for a vertical retrace; a dot cost some 60 microseconds), so
// that what the course draws as movement is seen. The time is slept in steps of a few
// milliseconds, on machines the host paces (not with --speed=fast). Time that passed since the
// last request (a wait for a key) pays what is owed: the original had long finished by then, so
// a key's echo is not held up for the requests of the keys before it.
void Video::pace(int cost_us) {
  constexpr int64_t kStepUs = 3000;
  machine_.check_halted();
  if (cost_us <= 0 || !machine_.paced()) return;
  if (machine_.inputs().replaying()) {  // a replay runs at full speed and owes nothing
    owed_us_ = 0;
    return;
  }
  auto monotonic_us = [] {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
  };
  int64_t start = monotonic_us();
  if (owed_us_ > 0) owed_us_ = std::max<int64_t>(owed_us_ - (start - paced_at_us_), 0);
  paced_at_us_ = start;
  owed_us_ += cost_us;
  if (owed_us_ < kStepUs) return;
  // The machine's own sleep, so that a browser page gets its thread meanwhile.
  machine_.sleep_until(start / 1000 + (owed_us_ + 999) / 1000, false);
  paced_at_us_ = monotonic_us();
  owed_us_ = std::max<int64_t>(owed_us_ - (paced_at_us_ - start), -kStepUs);
}

void Video::set_mode(int mode) {
  pace();
  std::lock_guard lock(machine_.display_mutex_);
  MachineBlock& b = block();
  b.mode = static_cast<uint8_t>(mode);
  if (graphics()) {
    std::memset(b.display, 0, kDisplayBytes);
  } else {
    for (std::size_t i = 0; i < kDisplayBytes; i += 2) {
      b.display[i] = ' ';
      b.display[i + 1] = 7;
    }
  }
  // As the PC's BIOS: medium resolution starts on the cyan, magenta, white palette.
  b.palette = medium_resolution(b.mode) ? 1 : 0;
  b.cursor_row = b.cursor_col = 0;
  b.cursor_start = kCursorStart;
  b.cursor_end = kCursorEnd;
  changed();
  told_blank(0, 0, kTextRows - 1, 79);
}

// A listener keeping the text drawn as dots learns that what stood in these cells is gone.
void Video::told_blank(int top, int left, int bottom, int right) {
  if (!machine_.listening() || !graphics()) return;
  TextPlace place;
  place.dot_row = top * 8;
  place.dot_column = left * 8;
  place.pitch = (right - left + 1) * 8;
  place.height = (bottom - top + 1) * 8;
  place.mode = block().mode;
  machine_.tell_text("", place);
}

int Video::current_mode() const { return block().mode; }

int Video::columns() const { return mode_columns(block().mode); }

bool Video::graphics() const { return mode_is_graphics(block().mode); }

void Video::glyph(uint8_t character, uint8_t out[8]) const {
  graphics_glyph(block(), character, out);
}

void Video::cursor_lines(int start, int end) {
  pace();
  std::lock_guard lock(machine_.display_mutex_);
  block().cursor_start = static_cast<uint8_t>(start);
  block().cursor_end = static_cast<uint8_t>(end);
  changed();
}

void Video::move_cursor(int row, int column) {
  pace();
  std::lock_guard lock(machine_.display_mutex_);
  block().cursor_row = static_cast<uint8_t>(row);
  block().cursor_col = static_cast<uint8_t>(column);
  changed();
}

void Video::draw_character(int row, int column, uint8_t character, uint8_t attribute) {
  MachineBlock& b = block();
  uint8_t shape[8];
  glyph(character, shape);
  bool exclusive = attribute & 0x80;
  for (int line = 0; line < 8; ++line) {
    int offset = line_offset(row * 8 + line);
    if (medium_resolution(b.mode)) {
      uint16_t dots = widen(shape[line], attribute & 3);
      uint8_t* cell = b.display + offset + column * 2;
      if (exclusive) {
        cell[0] ^= static_cast<uint8_t>(dots >> 8);
        cell[1] ^= static_cast<uint8_t>(dots);
      } else {
        cell[0] = static_cast<uint8_t>(dots >> 8);
        cell[1] = static_cast<uint8_t>(dots);
      }
    } else {
      uint8_t* cell = b.display + offset + column;
      *cell = exclusive ? *cell ^ shape[line] : shape[line];
    }
  }
}

void Video::fill_cell(int row, int column, uint8_t attribute) {
  MachineBlock& b = block();
  bool medium = medium_resolution(b.mode);
  uint8_t fill = medium ? static_cast<uint8_t>((attribute & 3) * 0x55) : (attribute & 1) ? 0xFF : 0;
  for (int line = 0; line < 8; ++line) {
    uint8_t* cell = b.display + line_offset(row * 8 + line) + column * (medium ? 2 : 1);
    std::memset(cell, fill, medium ? 2 : 1);
  }
}

void Video::put_cell(uint8_t character, uint8_t attribute, int count) {
  pace(graphics() ? 400 * std::min(count & 0xFFFF, 2000)
                  : 60 + 12 * std::min(count & 0xFFFF, 2000));
  std::lock_guard lock(machine_.display_mutex_);
  MachineBlock& b = block();
  int cols = columns();
  int first = b.cursor_row * cols + b.cursor_col;
  int cells = count & 0xFFFF;  // the BIOS takes the count as an unsigned word
  if (cells == 0) return;
  if (graphics()) {
    int last = std::min(first + cells, kTextRows * cols);
    for (int cell = first; cell < last; ++cell)
      draw_character(cell / cols, cell % cols, character, attribute);
  } else {
    int last = std::min(first + cells, kTextCells);
    for (int cell = first; cell < last; ++cell) {
      b.display[cell * 2] = character;
      b.display[cell * 2 + 1] = attribute;
    }
  }
  changed();
}

void Video::blank_region(int top, int left, int bottom, int right, uint8_t attribute) {
  blank_cells(top, left, bottom, right, attribute);
  told_blank(std::max(top, 0), std::max(left, 0), std::min(bottom, kTextRows - 1),
             std::min(right, columns() - 1));
}

void Video::blank_cells(int top, int left, int bottom, int right, uint8_t attribute) {
  pace(graphics() ? 1000 + 20 * std::clamp(bottom - top + 1, 0, kTextRows) *
                               std::clamp(right - left + 1, 0, 80)
                  : 16000);
  std::lock_guard lock(machine_.display_mutex_);
  MachineBlock& b = block();
  int cols = columns();
  top = std::max(top, 0);
  left = std::max(left, 0);
  bottom = std::min(bottom, kTextRows - 1);
  right = std::min(right, cols - 1);
  if (top > bottom || left > right) return;
  for (int row = top; row <= bottom; ++row) {
    for (int column = left; column <= right; ++column) {
      if (graphics()) {
        fill_cell(row, column, attribute);
      } else {
        uint8_t* cell = b.display + (row * cols + column) * 2;
        cell[0] = ' ';
        cell[1] = attribute;
      }
    }
  }
  changed();
}

void Video::clear_screen() {
  move_cursor(0, 0);
  blank_region(0, 0, kTextRows - 1, 79, 7);
}

void Video::plot_dot(int y, int x, uint8_t colour) {
  pace(60);
  std::lock_guard lock(machine_.display_mutex_);
  MachineBlock& b = block();
  if (!graphics() || y < 0 || y >= kScanLines || x < 0) return;
  bool exclusive = colour & 0x80;
  if (medium_resolution(b.mode)) {
    if (x >= 320) return;
    uint8_t& cell = b.display[line_offset(y) + x / 4];
    int shift = 6 - 2 * (x % 4);
    uint8_t value = static_cast<uint8_t>((colour & 3) << shift);
    cell = exclusive ? cell ^ value : static_cast<uint8_t>((cell & ~(3 << shift)) | value);
  } else {
    if (x >= 640) return;
    uint8_t& cell = b.display[line_offset(y) + x / 8];
    uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
    uint8_t value = (colour & 1) ? bit : 0;
    cell = exclusive ? cell ^ value : static_cast<uint8_t>((cell & ~bit) | value);
  }
  changed();
}

int Video::get_dot(int y, int x) const {
  const MachineBlock& b = block();
  const int width = columns() * 8;
  if (y < 0 || y >= kScanLines || x < 0 || x >= width) return 255;
  if (!graphics()) return 0;  // text modes keep no dots
  if (medium_resolution(b.mode))
    return (b.display[line_offset(y) + x / 4] >> (6 - 2 * (x % 4))) & 3;
  return (b.display[line_offset(y) + x / 8] >> (7 - x % 8)) & 1;
}

void Video::select_palette(int palette) {
  pace();
  std::lock_guard lock(machine_.display_mutex_);
  block().palette = palette & 1;
  changed();
}

void Video::put_display_byte(uint16_t offset, uint8_t value, bool replace) {
  pace();
  std::lock_guard lock(machine_.display_mutex_);
  uint8_t& cell = block().display[offset & (kDisplayBytes - 1)];
  cell = replace ? value : static_cast<uint8_t>(cell | value);
  changed();
}

void Video::scroll_up() {
  MachineBlock& b = block();
  if (graphics()) {
    for (int y = 0; y < kScanLines - 8; ++y)
      std::memcpy(b.display + line_offset(y), b.display + line_offset(y + 8), kBytesPerLine);
    for (int y = kScanLines - 8; y < kScanLines; ++y)
      std::memset(b.display + line_offset(y), 0, kBytesPerLine);
    return;
  }
  int row_bytes = columns() * 2;
  std::memmove(b.display, b.display + row_bytes, row_bytes * (kTextRows - 1));
  uint8_t* last = b.display + row_bytes * (kTextRows - 1);
  for (int i = 0; i < row_bytes; i += 2) {
    last[i] = ' ';
    last[i + 1] = 7;
  }
}

void Video::teletype(uint8_t character) {
  pace();
  std::lock_guard lock(machine_.display_mutex_);
  MachineBlock& b = block();
  int cols = columns();
  auto line_feed = [&] {
    if (b.cursor_row >= kTextRows - 1) {
      b.cursor_row = kTextRows - 1;
      scroll_up();
    } else {
      ++b.cursor_row;
    }
  };
  switch (character) {
    case '\a':
      machine_.request_tone(kBellHz, kBellMs);
      return;
    case '\b':
      if (b.cursor_col > 0) --b.cursor_col;
      break;
    case '\n':
      line_feed();
      break;
    case '\r':
      b.cursor_col = 0;
      break;
    default:
      if (b.cursor_row < kTextRows && b.cursor_col < cols) {
        if (graphics())
          draw_character(b.cursor_row, b.cursor_col, character, b.mode == 6 ? 1 : 3);
        else
          b.display[(b.cursor_row * cols + b.cursor_col) * 2] = character;  // keeps the attribute
      }
      if (++b.cursor_col >= cols) {
        b.cursor_col = 0;
        line_feed();
      }
  }
  changed();
}

}  // namespace pc
