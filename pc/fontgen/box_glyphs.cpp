/*
 * Builds 8 by 8 glyphs from rules instead of stored bitmaps. ruled_glyph makes shades and blocks
 * from whole-row patterns, and sends line characters to box with their entry from kBoxArms. box
 * draws the horizontal strokes and then the vertical ones into the same glyph, working out for
 * each stroke how far it runs before it meets the lines crossing it. Nothing is kept between
 * calls.
 */
#include "pc/fontgen/box_glyphs.h"

namespace fontgen {
namespace {

// kNone must stay zero, because box tests arms as true or false.
enum Line : uint8_t { kNone, kSingle, kDouble };

// The table fills these fields by position. Where opposite arms are both present they have the
// same style, and box relies on this when it takes one style for each direction.
struct Arms {
  Line up, down, left, right;
};

// Characters 179 to 218 by the lines leaving the cell's centre.
constexpr Arms kBoxArms[40] = {
    {kSingle, kSingle, kNone, kNone},      // 179 │
    {kSingle, kSingle, kSingle, kNone},    // 180 ┤
    {kSingle, kSingle, kDouble, kNone},    // 181 ╡
    {kDouble, kDouble, kSingle, kNone},    // 182 ╢
    {kNone, kDouble, kSingle, kNone},      // 183 ╖
    {kNone, kSingle, kDouble, kNone},      // 184 ╕
    {kDouble, kDouble, kDouble, kNone},    // 185 ╣
    {kDouble, kDouble, kNone, kNone},      // 186 ║
    {kNone, kDouble, kDouble, kNone},      // 187 ╗
    {kDouble, kNone, kDouble, kNone},      // 188 ╝
    {kDouble, kNone, kSingle, kNone},      // 189 ╜
    {kSingle, kNone, kDouble, kNone},      // 190 ╛
    {kNone, kSingle, kSingle, kNone},      // 191 ┐
    {kSingle, kNone, kNone, kSingle},      // 192 └
    {kSingle, kNone, kSingle, kSingle},    // 193 ┴
    {kNone, kSingle, kSingle, kSingle},    // 194 ┬
    {kSingle, kSingle, kNone, kSingle},    // 195 ├
    {kNone, kNone, kSingle, kSingle},      // 196 ─
    {kSingle, kSingle, kSingle, kSingle},  // 197 ┼
    {kSingle, kSingle, kNone, kDouble},    // 198 ╞
    {kDouble, kDouble, kNone, kSingle},    // 199 ╟
    {kDouble, kNone, kNone, kDouble},      // 200 ╚
    {kNone, kDouble, kNone, kDouble},      // 201 ╔
    {kDouble, kNone, kDouble, kDouble},    // 202 ╩
    {kNone, kDouble, kDouble, kDouble},    // 203 ╦
    {kDouble, kDouble, kNone, kDouble},    // 204 ╠
    {kNone, kNone, kDouble, kDouble},      // 205 ═
    {kDouble, kDouble, kDouble, kDouble},  // 206 ╬
    {kSingle, kNone, kDouble, kDouble},    // 207 ╧
    {kDouble, kNone, kSingle, kSingle},    // 208 ╨
    {kNone, kSingle, kDouble, kDouble},    // 209 ╤
    {kNone, kDouble, kSingle, kSingle},    // 210 ╥
    {kDouble, kNone, kNone, kSingle},      // 211 ╙
    {kSingle, kNone, kNone, kDouble},      // 212 ╘
    {kNone, kSingle, kNone, kDouble},      // 213 ╒
    {kNone, kDouble, kNone, kSingle},      // 214 ╓
    {kDouble, kDouble, kSingle, kSingle},  // 215 ╫
    {kSingle, kSingle, kDouble, kDouble},  // 216 ╪
    {kSingle, kNone, kSingle, kNone},      // 217 ┘
    {kNone, kSingle, kNone, kSingle},      // 218 ┌
};

constexpr int kSingleRow = 4, kDoubleRows[2] = {2, 4};
// These are the left dots of the strokes, since vertical also lights the column to the right: 3
// covers 3 and 4, 5 covers 5 and 6.
constexpr int kSingleColumn = 3, kDoubleColumns[2] = {2, 5};  // each line two dots wide

// Column 0 is the top bit, so column 3 sets 0x10. The OR lets strokes cross without wiping each
// other; row and column must both lie in 0 to 7.
void light(Glyph& glyph, int row, int column) { glyph[row] |= 0x80 >> column; }

// Both ends are included.
void horizontal(Glyph& glyph, int row, int from, int to) {
  for (int column = from; column <= to; ++column) light(glyph, row, column);
}

void vertical(Glyph& glyph, int column, int from, int to) {
  for (int row = from; row <= to; ++row) light(glyph, row, column), light(glyph, row, column + 1);
}

Glyph box(Arms arms) {
  Glyph glyph{};
  // Either arm gives the style of its direction. If neither is there the style is kNone, and the
  // loop below runs once without drawing.
  const Line across = arms.left ? arms.left : arms.right;
  const Line upright = arms.up ? arms.up : arms.down;
  const bool through_across = arms.left && arms.right, through_upright = arms.up && arms.down;

  // Horizontal lines: each arm from its edge to where it meets the vertical lines.
  const int rows = across == kDouble ? 2 : 1;
  for (int i = 0; i < rows; ++i) {
    const int row = across == kDouble ? kDoubleRows[i] : kSingleRow;
    const bool upper = across == kDouble && i == 0;
    // Where two double lines meet, a stroke is broken on the side where an arm leaves. In ╩ the
    // upper row is cut by the arm going up, while the lower row runs straight through.
    const bool cut = upright == kDouble && across == kDouble && (upper ? arms.up : arms.down);
    if (through_across && !cut) {
      horizontal(glyph, row, 0, 7);
      continue;
    }
    bool near = cut;
    // A single line meeting a double one that runs through stops at its closer stroke, as in ╟,
    // where it starts at column 5. At a corner such as ╓ it starts at column 2 and so joins both
    // strokes.
    if (upright == kDouble && across == kSingle) near = through_upright;
    // near: stop at the closer vertical line; otherwise reach across to the farther one
    const int near_left = upright == kDouble ? kDoubleColumns[0] + 1 : kSingleColumn + 1;
    const int near_right = upright == kDouble ? kDoubleColumns[1] : kSingleColumn;
    const int far_left = upright == kDouble ? kDoubleColumns[1] + 1 : near_left;
    const int far_right = upright == kDouble ? kDoubleColumns[0] : near_right;
    if (arms.left) horizontal(glyph, row, 0, near ? near_left : far_left);
    if (arms.right) horizontal(glyph, row, near ? near_right : far_right, 7);
  }

  // Vertical lines, the same way.
  const int columns = upright == kDouble ? 2 : 1;
  for (int i = 0; i < columns; ++i) {
    const int column = upright == kDouble ? kDoubleColumns[i] : kSingleColumn;
    const bool leftmost = upright == kDouble && i == 0;
    // The left stroke is broken by an arm to the left and the right stroke by one to the right. In
    // ╔ the left stroke is uncut and runs from row 2, while the right one is cut and starts at row
    // 4, which gives an outer and an inner corner.
    const bool cut = across == kDouble && upright == kDouble && (leftmost ? arms.left : arms.right);
    if (through_upright && !cut) {
      vertical(glyph, column, 0, 7);
      continue;
    }
    bool near = cut;
    // In ╧ the single upright stops at row 2, the nearer of the through lines; in ╛ it goes on to
    // row 4 so that it closes both line ends.
    if (across == kDouble && upright == kSingle) near = through_across;
    const int near_up = across == kDouble ? kDoubleRows[0] : kSingleRow;
    const int near_down = across == kDouble ? kDoubleRows[1] : kSingleRow;
    const int far_up = across == kDouble ? kDoubleRows[1] : near_up;
    const int far_down = across == kDouble ? kDoubleRows[0] : near_down;
    if (arms.up) vertical(glyph, column, 0, near ? near_up : far_up);
    if (arms.down) vertical(glyph, column, near ? near_down : far_down, 7);
  }
  return glyph;
}

// split is the first row that gets the bottom pattern, so 4 gives halves and 8 fills the whole
// cell with top.
Glyph rows_of(uint8_t top, uint8_t bottom, int split) {
  Glyph glyph{};
  for (int row = 0; row < 8; ++row) glyph[row] = row < split ? top : bottom;
  return glyph;
}

// Alternating two patterns staggers the dots from row to row: 0x22 lights columns 2 and 6, 0x88
// columns 0 and 4.
Glyph shade(uint8_t even, uint8_t odd) {
  Glyph glyph{};
  for (int row = 0; row < 8; ++row) glyph[row] = row % 2 ? odd : even;
  return glyph;
}

}  // namespace

std::optional<Glyph> ruled_glyph(uint8_t code) {
  switch (code) {
    case 176:
      return shade(0x22, 0x88);  // light shade, a quarter of the dots
    case 177:
      return shade(0x55, 0xAA);  // medium shade, every other dot
    case 178:
      return shade(0x77, 0xDD);  // dark shade, three quarters
    case 219:
      return rows_of(0xFF, 0xFF, 8);  // full block
    case 220:
      return rows_of(0x00, 0xFF, 4);  // lower half
    case 221:
      return rows_of(0xF0, 0xF0, 8);  // left half
    case 222:
      return rows_of(0x0F, 0x0F, 8);  // right half
    case 223:
      return rows_of(0xFF, 0x00, 4);  // upper half
    default:
      break;
  }
  // The table begins at 179, so code 218 reads entry 39, its last. Codes outside all these ranges
  // give nullopt, and the caller must find another shape.
  if (code >= 179 && code <= 218) return box(kBoxArms[code - 179]);
  return std::nullopt;
}

}  // namespace fontgen
