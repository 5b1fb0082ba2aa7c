// The line drawer behind DRLINE, the shapes, GRFILL and GRDIGT: every dot through plot_dot.
#include "runtime/runtime.h"

namespace course {

namespace {

// A horizontal or vertical line: dots `spacing` apart from `from` until `to` is reached or
// passed, so the last dot may lie up to `spacing` dots beyond `to`.
template <typename Plot>
void draw_straight(long from, long to, long spacing, Plot plot) {
  const long step = to > from ? spacing + 1 : -(spacing + 1);
  long at = from;
  plot(at);
  while (step > 0 ? at < to : at > to) {
    at += step;
    plot(at);
  }
}

}  // namespace

void draw_line(Runtime& rt, int r1, int c1, int r2, int c2, int colour, int spacing) {
  // A negative spacing would step away from the far end (or not move at all) and never end.
  if (spacing < 0) return;
  pc::Video& video = rt.video;
  const auto dot_colour = static_cast<uint8_t>(colour);
  const long dr = static_cast<long>(r2) - r1;
  const long dc = static_cast<long>(c2) - c1;

  if (dr == 0 && dc == 0) {
    video.plot_dot(r1, c1, dot_colour);
  } else if (dr == 0) {
    draw_straight(c1, c2, spacing,
                  [&](long c) { video.plot_dot(r1, static_cast<int>(c), dot_colour); });
  } else if (dc == 0) {
    draw_straight(r1, r2, spacing,
                  [&](long r) { video.plot_dot(static_cast<int>(r), c1, dot_colour); });
  } else {
    // One dot per row; the column advances by the slope, accumulated in floating point.
    const int row_step = dr > 0 ? 1 : -1;
    const double slope = static_cast<double>(dc) / static_cast<double>(dr > 0 ? dr : -dr);
    double x = c1;
    int r = r1;
    video.plot_dot(r, c1, dot_colour);
    do {
      r += row_step;
      x += slope;
      video.plot_dot(r, static_cast<int>(x + 0.5), dot_colour);
    } while (r != r2);
  }
}

}  // namespace course
