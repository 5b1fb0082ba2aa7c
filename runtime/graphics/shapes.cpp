// The inline drawing statements DRLINE, DRRECT, DRTRI, DRRING and RADICL. Their fields are read
// from the last to the first, each as the low 16 bits of its value.
#include <initializer_list>
#include <iterator>

#include "runtime/runtime.h"

namespace course {

namespace {

// Values beyond 16 bits wrap, so 40000 is read as -25536.
int field16(Runtime& rt, int k) { return static_cast<int16_t>(getnum(rt, k)); }

struct Corner {
  int row, column;
};

// The sides from each corner to the next, the last back to the first.
void draw_closed(Runtime& rt, std::initializer_list<Corner> corners, int colour) {
  for (const Corner* from = corners.begin(); from != corners.end(); ++from) {
    // The last corner pairs with the first: three corners give three lines, the third running back
    // to corner one.
    const Corner* to = std::next(from) == corners.end() ? corners.begin() : std::next(from);
    draw_line(rt, from->row, from->column, to->row, to->column, colour, 0);
  }
}

}  // namespace

void inline_DRLINE(Runtime& rt) {
  namespace field = fields::DRLINE;
  // The separate declarations fix the order in which the fields are evaluated; reading them inside
  // the draw_line call would lose it, since C++ leaves argument order open.
  const int spacing = field16(rt, field::spacing), colour = field16(rt, field::colour);
  const int c2 = field16(rt, field::column2), r2 = field16(rt, field::row2);
  const int c1 = field16(rt, field::column1), r1 = field16(rt, field::row1);
  // On straight lines a spacing of 2 plots every third dot; sloped lines ignore it, and a negative
  // one draws nothing.
  draw_line(rt, r1, c1, r2, c2, colour, spacing);
}

void inline_DRRECT(Runtime& rt) {
  namespace field = fields::DRRECT;
  const int colour = field16(rt, field::colour);
  const int c2 = field16(rt, field::column2), r2 = field16(rt, field::row2);
  const int c1 = field16(rt, field::column1), r1 = field16(rt, field::row1);
  // The corners go round the outline, so consecutive ones share a row or a column; another order
  // would draw diagonals.
  draw_closed(rt, {{r1, c1}, {r2, c1}, {r2, c2}, {r1, c2}}, colour);
}

void inline_DRTRI(Runtime& rt) {
  namespace field = fields::DRTRI;
  const int colour = field16(rt, field::colour);
  const int c3 = field16(rt, field::column3), r3 = field16(rt, field::row3);
  const int c2 = field16(rt, field::column2), r2 = field16(rt, field::row2);
  const int c1 = field16(rt, field::column1), r1 = field16(rt, field::row1);
  draw_closed(rt, {{r1, c1}, {r2, c2}, {r3, c3}}, colour);
}

void inline_DRRING(Runtime& rt) {
  namespace field = fields::DRRING;
  const int colour = field16(rt, field::colour);
  // Cell positions become dots: row 3, column 5 gives y = 24, x = 40, and the ring covers dots 24
  // to 27 down and 41 to 44 across.
  const int x = field16(rt, field::column) * 8, y = field16(rt, field::row) * 8;
  static constexpr int kRing[8][2] = {{0, 2}, {0, 3}, {1, 4}, {2, 4},
                                      {3, 3}, {3, 2}, {2, 1}, {1, 1}};
  pc::Video& video = rt.video;
  for (const auto& dot : kRing)
    video.plot_dot(y + dot[0], x + dot[1], static_cast<uint8_t>(colour));
}

void inline_RADICL(Runtime& rt) {
  namespace field = fields::RADICL;
  const int colour = field16(rt, field::colour), width = field16(rt, field::width);
  const int column = field16(rt, field::column), row = field16(rt, field::row);
  // Row 2, column 5, width 3 give top 15, left 38, right 65 and bottom 23, so the bar runs one dot
  // above the text row.
  const int top = row * 8 - 1, left = column * 8 - 2;
  const int right = (column + width) * 8 + 1, bottom = (row + 1) * 8 - 1;
  // Equal ends make draw_line plot a single dot, the tip of the hook; the next three lines run
  // down, up to the bar's left end, and along the bar.
  draw_line(rt, top + 4, left - 8, top + 4, left - 8, colour, 0);
  draw_line(rt, top + 3, left - 7, bottom, left - 4, colour, 0);
  draw_line(rt, bottom, left - 4, top, left, colour, 0);
  draw_line(rt, top, left, top, right, colour, 0);
}

}  // namespace course
