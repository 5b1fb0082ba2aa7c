// WINDOW: blanks a rectangle, optionally boxed, optionally opening from the middle outwards.
#include "runtime/runtime.h"
#include "runtime/screen/text_style.h"
#include "runtime/screen/window_opening.h"

namespace course {

// Blanks a rectangle in one go, or draws the box first and then blanks the inside columns in the
// order opening_columns gives. Edges 10 and 15 start at 12 and 13 and yield 12, 13, 11, 14;
// neighbouring edges yield nothing.
std::vector<int> opening_columns(int left, int right) {
  std::vector<int> columns;
  for (int a = (left + right) / 2, b = a + 1; a > left || b < right; --a, ++b) {
    if (a > left) columns.push_back(a);
    if (b < right) columns.push_back(b);
  }
  return columns;
}

int WINDOW(Runtime& rt) {
  namespace field = fields::WINDOW;
  const int top = static_cast<int16_t>(getnum(rt, field::top));
  const int left = static_cast<int16_t>(getnum(rt, field::left));
  const int bottom = static_cast<int16_t>(getnum(rt, field::bottom));
  const int right = static_cast<int16_t>(getnum(rt, field::right));
  const int background = static_cast<int16_t>(getnum(rt, field::background));
  const int foreground = static_cast<int16_t>(getnum(rt, field::box));

  uint8_t fill, box;
  if (rt.display.kind == 'T') {
    // On a text display the box and the blanked cells share one attribute; otherwise the colour
    // goes to the box alone and the fill is 0.
    fill = box = colour_display(rt) ? colour_attribute(background, foreground) : 7;
  } else {
    fill = 0;
    box = static_cast<uint8_t>(foreground);
  }

  if (!rt.args.present(field::from_middle)) {
    rt.video.blank_region(top, left, bottom, right, fill);
    // The box has to come after the blanking, which covers the edge cells as well.
    if (rt.args.present(field::box)) draw_box(rt, top, left, bottom, right, box);
    return 0;
  }
  draw_box(rt, top, left, bottom, right, box);
  for (int column : opening_columns(left, right)) {
    // Rows top + 1 to bottom - 1 only, so the box already drawn stays whole.
    rt.video.blank_region(top + 1, column, bottom - 1, column, fill);
  }
  return 0;
}

}  // namespace course
