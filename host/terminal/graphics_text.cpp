#include "host/terminal/graphics_text.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <unordered_map>

#include "libs/fonts/fonts.h"

namespace host {
namespace {

constexpr int kCell = 8, kHalf = 4, kRows = 25;

// Letters, digits, punctuation and the symbols of formulas. Blocks, shades and box pieces stay
// in the picture: as characters they would break up the areas they fill.
bool reads_as_text(int code) {
  return (code >= 33 && code <= 126) || (code >= 128 && code <= 175) ||
         (code >= 224 && code <= 254);
}

bool placed_character(uint8_t code);

struct Fonts {
  std::unordered_map<uint64_t, uint8_t> adapter;  // 8 rows of 8 dots
  std::unordered_map<uint32_t, uint8_t> small;    // 8 rows of 3 dots
  // Each row of dots that some glyph text off the cells may be has in that row.
  std::array<std::bitset<256>, 8> placed_rows;
};

Fonts fonts(const pc::MachineBlock& block) {
  Fonts f;
  for (int code = 33; code < 255; ++code) {  // ASCII first: it wins over look-alikes
    if (!reads_as_text(code)) continue;
    uint8_t rows[8];
    pc::graphics_glyph(block, static_cast<uint8_t>(code), rows);
    uint64_t key = 0;
    for (uint8_t row : rows) key = key << 8 | row;
    if (key) f.adapter.emplace(key, static_cast<uint8_t>(code));
    if (placed_character(static_cast<uint8_t>(code)))
      for (int row = 0; row < 8; ++row) f.placed_rows[row].set(rows[row]);
  }
  for (int code = 33; code < 127; ++code) {
    uint32_t key = 0;
    for (int i = 0; i < 24; ++i) key = key << 1 | (fonts::kSmallFont[code][i] != 0);
    if (key) f.small.emplace(key, static_cast<uint8_t>(code));
  }
  return f;
}

struct Cell {
  enum Kind { Blank, Text, Other } kind = Blank;
  std::u32string text;  // one adapter character, or two half cells of the small font
  bool small = false;
  int colour = 0;
};

Cell read_cell(const Fonts& f, const std::vector<uint8_t>& dots, int width, int row, int column) {
  Cell cell;
  uint8_t bits[8] = {};
  for (int line = 0; line < kCell; ++line)
    for (int x = 0; x < kCell; ++x) {
      int c = dots[static_cast<std::size_t>(row * kCell + line) * width + column * kCell + x];
      if (c == 0) continue;
      if (cell.colour != 0 && c != cell.colour) return {Cell::Other, {}, false, 0};
      cell.colour = c;
      bits[line] |= static_cast<uint8_t>(0x80 >> x);
    }
  if (cell.colour == 0) return cell;
  cell.kind = Cell::Other;
  uint64_t key = 0;
  for (uint8_t b : bits) key = key << 8 | b;
  if (auto found = f.adapter.find(key); found != f.adapter.end()) {
    cell.kind = Cell::Text;
    cell.text = pc::cp437_to_unicode(found->second);
    return cell;
  }
  // GRTEXT puts its 3-dot glyphs on half cells: the fourth column of each half stays dark.
  std::u32string halves;
  for (int half = 0; half < 2; ++half) {
    uint32_t small = 0;
    for (uint8_t b : bits) {
      uint8_t part = static_cast<uint8_t>(b << (half * kHalf)) >> kHalf;  // 4 dots, left first
      if (part & 1) return cell;
      small = small << 3 | part >> 1;
    }
    if (small == 0) {
      halves += U' ';
      continue;
    }
    auto found = f.small.find(small);
    if (found == f.small.end()) return cell;
    halves += static_cast<char32_t>(found->second);
  }
  cell.kind = Cell::Text;
  cell.small = true;
  cell.text = halves;
  return cell;
}

// The characters that text off the cells may be: letters, digits and the punctuation of titles
// and numbers. Lines and marks of a picture can look like the others.
bool placed_character(uint8_t code) {
  return (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') ||
         (code >= 'a' && code <= 'z') || code == '.' || code == ',' || code == '(' || code == ')' ||
         code == '%' || code == ':' || code == '-' || code == '\'' || code == '$';
}

bool letter_or_digit(char32_t c) {
  return (c >= U'0' && c <= U'9') || (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z');
}

// Adapter-font text whose boxes do not sit on whole cells, outside the cells of `on_cells`.
std::vector<TextRun> find_placed_text(const Fonts& f, const std::vector<uint8_t>& dots, int width,
                                      const std::vector<TextRun>& on_cells) {
  const int height = kRows * kCell;
  auto dot = [&](int x, int y) {
    return x < 0 || y < 0 || x >= width || y >= height
               ? 0
               : dots[static_cast<std::size_t>(y) * width + x];
  };
  std::vector<uint8_t> taken(static_cast<std::size_t>(width) * height, 0);
  for (const TextRun& run : on_cells)
    for (int y = run.row * kCell; y < run.row * kCell + kCell; ++y)
      for (int x = run.first_cell * kCell; x < run.end_x; ++x)
        taken[static_cast<std::size_t>(y) * width + x] = 1;
  // The character whose glyph the box at (x, y) shows in one colour, clear above, below and to
  // the left; 0 for none.
  // The lit dots as bits, 8 to a byte, left first, a row a line (and a byte to spare): a box's
  // row of 8 dots is two bytes shifted, so most boxes are known to hold no glyph at once.
  const int row_bytes = width / kCell + 1;
  std::vector<uint8_t> lit(static_cast<std::size_t>(row_bytes) * height, 0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (dots[static_cast<std::size_t>(y) * width + x])
        lit[static_cast<std::size_t>(y) * row_bytes + x / kCell] |=
            static_cast<uint8_t>(0x80 >> (x % kCell));
  auto eight_dots = [&](int x, int y) {
    const uint8_t* at = &lit[static_cast<std::size_t>(y) * row_bytes + x / kCell];
    return static_cast<uint8_t>((at[0] << 8 | at[1]) >> (kCell - x % kCell));
  };
  // The same for the 8 rows from y on together: a box where it is 0 holds nothing.
  std::vector<uint8_t> band(static_cast<std::size_t>(row_bytes) * height, 0);
  for (int y = 0; y + kCell <= height; ++y)
    for (int line = 0; line < kCell; ++line)
      for (int i = 0; i < row_bytes; ++i)
        band[static_cast<std::size_t>(y) * row_bytes + i] |=
            lit[static_cast<std::size_t>(y + line) * row_bytes + i];
  auto empty_box = [&](int x, int y) {
    const uint8_t* at = &band[static_cast<std::size_t>(y) * row_bytes + x / kCell];
    return static_cast<uint8_t>((at[0] << 8 | at[1]) >> (kCell - x % kCell)) == 0;
  };
  // The character whose glyph the box at (x, y) shows in one colour, clear above, below and to
  // the left; 0 for none.
  auto glyph_at = [&](int x, int y, int& colour) -> uint8_t {
    if (empty_box(x, y)) return 0;
    uint64_t key = 0;
    for (int line = 0; line < kCell; ++line) {
      const uint8_t row = eight_dots(x, y + line);
      if (!f.placed_rows[line].test(row)) return 0;
      key = key << 8 | row;
    }
    if (key == 0) return 0;
    auto found = f.adapter.find(key);
    if (found == f.adapter.end() || !placed_character(found->second)) return 0;
    colour = 0;
    for (int line = 0; line < kCell; ++line)
      for (int i = 0; i < kCell; ++i) {
        const std::size_t at = static_cast<std::size_t>(y + line) * width + x + i;
        if (dots[at] == 0) continue;
        if (taken[at] || (colour != 0 && dots[at] != colour)) return 0;
        colour = dots[at];
      }
    for (int i = -1; i <= kCell; ++i)
      if (dot(x + i, y - 1) || dot(x + i, y + kCell)) return 0;
    for (int line = 0; line < kCell; ++line)
      if (dot(x - 1, y + line)) return 0;
    return found->second;
  };
  auto clear_column = [&](int x, int y) {
    for (int line = -1; line <= kCell; ++line)
      if (dot(x, y + line)) return false;
    return true;
  };
  std::vector<TextRun> runs;
  for (int y = 0; y + kCell <= height; ++y)
    for (int x = 0; x + kCell <= width; ++x) {
      if (x % kCell == 0 && y % kCell == 0) continue;  // whole cells are read above
      int colour = 0;
      uint8_t first = glyph_at(x, y, colour);
      if (first == 0) continue;
      TextRun run;
      run.x = x;
      run.y = y;
      run.colour = colour;
      run.text = pc::cp437_to_unicode(first);
      int end = x + kCell;
      for (;;) {  // the next character beside it, or after one blank character
        int next_colour = 0;
        uint8_t next = end + kCell <= width ? glyph_at(end, y, next_colour) : 0;
        if (next != 0 && next_colour == colour) {
          run.text += pc::cp437_to_unicode(next);
          end += kCell;
          continue;
        }
        bool blank = end + 2 * kCell <= width;
        for (int i = 0; blank && i < kCell; ++i) blank = clear_column(end + i, y);
        next = blank ? glyph_at(end + kCell, y, next_colour) : 0;
        if (next != 0 && next_colour == colour) {
          run.text += U' ';
          run.text += pc::cp437_to_unicode(next);
          end += 2 * kCell;
          continue;
        }
        break;
      }
      bool words = false;
      for (char32_t c : run.text) words = words || letter_or_digit(c);
      if (!words || !clear_column(end, y)) continue;
      run.end_x = end;
      run.row = std::min(kRows - 1, (y + kHalf) / kCell);
      run.first_cell = x / kCell;
      run.last_cell = (end - 1) / kCell;
      for (int line = 0; line < kCell; ++line)
        for (int i = x; i < end; ++i) taken[static_cast<std::size_t>(y + line) * width + i] = 1;
      runs.push_back(std::move(run));
      x = end;
    }
  return runs;
}

}  // namespace

std::vector<TextRun> find_text(const pc::MachineBlock& block, const std::vector<uint8_t>& dots,
                               int width) {
  std::vector<TextRun> runs;
  if (width % kCell != 0 || dots.size() < static_cast<std::size_t>(width) * kRows * kCell)
    return runs;
  const Fonts f = fonts(block);
  const int columns = width / kCell;
  for (int row = 0; row < kRows; ++row) {
    std::vector<Cell> cells;
    cells.reserve(columns);
    for (int column = 0; column < columns; ++column)
      cells.push_back(read_cell(f, dots, width, row, column));
    for (int column = 0; column < columns;) {
      if (cells[column].kind != Cell::Text) {
        ++column;
        continue;
      }
      TextRun run{row, column, column, column * kCell, {}, cells[column].colour, row * kCell, 0};
      int end = column;  // one past the run's last text cell
      std::u32string text;
      for (int at = column; at < columns; ++at) {
        const Cell& cell = cells[at];
        if (cell.kind == Cell::Text && cell.colour == run.colour) {
          text += cell.text;
          end = at + 1;
        } else if (cell.kind == Cell::Blank && at + 1 < columns &&
                   cells[at + 1].kind == Cell::Text && cells[at + 1].colour == run.colour) {
          text += cells[at - 1].small ? U"  " : U" ";
        } else {
          break;
        }
      }
      run.last_cell = end - 1;
      run.end_x = end * kCell;
      std::size_t lead = text.find_first_not_of(U' ');
      run.x += static_cast<int>(lead) * kHalf;  // only a small-font half cell can lead blank
      run.text = text.substr(lead, text.find_last_not_of(U' ') - lead + 1);
      runs.push_back(std::move(run));
      column = end;
    }
  }
  std::vector<TextRun> placed = find_placed_text(f, dots, width, runs);
  runs.insert(runs.end(), placed.begin(), placed.end());
  std::stable_sort(runs.begin(), runs.end(), [](const TextRun& a, const TextRun& b) {
    return a.row != b.row ? a.row < b.row : a.x < b.x;
  });
  return runs;
}

}  // namespace host
