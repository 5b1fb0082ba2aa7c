// GRFILL: fills, row by row downwards, the dark region around a seed point that the seed's
// column crosses; every non-zero dot is a boundary and dots off the screen count as lit.
#include "runtime/runtime.h"

namespace course {

int GRFILL(Runtime& rt) {
  namespace field = fields::GRFILL;
  const int row = static_cast<int16_t>(getnum(rt, field::row));
  const int column = static_cast<int16_t>(getnum(rt, field::column));
  const int colour = static_cast<int16_t>(getnum(rt, field::colour));
  pc::Video& video = rt.video;
  if (!video.graphics()) return 0;  // no dots to fill in text modes

  auto lit = [&](int y, int x) { return video.get_dot(y, x) != 0; };  // off screen reads lit
  int r = row - 1;
  while (!lit(r, column)) --r;
  for (++r; !lit(r, column); ++r) {
    int left = column - 1;
    while (!lit(r, left)) --left;
    int right = column + 1;
    while (!lit(r, right)) ++right;
    draw_line(rt, r, left + 1, r, right - 1, colour, 0);
  }
  return 0;
}

}  // namespace course
