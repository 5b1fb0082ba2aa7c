// The configured box characters on the edge cells of a rectangle.
#include "runtime/runtime.h"
#include "runtime/screen/text_style.h"

namespace course {

void draw_box(Runtime& rt, int top, int left, int bottom, int right, int attribute) {
  const int* box = rt.config.box_chars;
  const uint8_t attr = static_cast<uint8_t>(attribute);
  const int width = right - left - 1;
  auto ch = [box](int k) { return static_cast<uint8_t>(box[k]); };
  put_at(rt, top, left, ch(0), attr);
  put_at(rt, top, left + 1, ch(1), attr, width);
  put_at(rt, top, right, ch(2), attr);
  for (int row = top + 1; row <= bottom - 1; ++row) {
    put_at(rt, row, left, ch(3), attr);
    put_at(rt, row, right, ch(3), attr);
  }
  put_at(rt, bottom, left, ch(4), attr);
  put_at(rt, bottom, left + 1, ch(1), attr, width);
  put_at(rt, bottom, right, ch(5), attr);
}

}  // namespace course
