// GRFILL: fills, row by row downwards, the dark region around a seed point that the seed's
// column crosses; every non-zero dot is a boundary and off-screen dots count as lit.
#include "runtime/runtime.h"

namespace course {

int GRFILL() {
  const int row = static_cast<int16_t>(getnum(0));
  const int column = static_cast<int16_t>(getnum(1));
  const int colour = static_cast<int16_t>(getnum(2));
  pc::Video& video = Runtime::current().video;

  int r = row - 1;
  while (video.get_dot(r, column) == 0) --r;
  for (++r; video.get_dot(r, column) == 0; ++r) {
    int left = column - 1;
    while (video.get_dot(r, left) == 0) --left;
    int right = column + 1;
    while (video.get_dot(r, right) == 0) ++right;
    draw_line(r, left + 1, r, right - 1, colour, 0);
  }
  return 0;
}

}  // namespace course
