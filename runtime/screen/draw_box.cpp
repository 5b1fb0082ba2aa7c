// The configured box characters on the edge cells of a rectangle.
#include "runtime/runtime.h"
#include "runtime/screen/text_style.h"

namespace course {

namespace {

// The configuration's box characters in its order: ╔ ═ ╗ ║ ╚ ╝.
enum BoxPart { kTopLeft, kAcross, kTopRight, kDown, kBottomLeft, kBottomRight };

}  // namespace

void draw_box(Runtime& rt, int top, int left, int bottom, int right, int attribute) {
  const int* box = rt.config.box_chars;
  const uint8_t attr = static_cast<uint8_t>(attribute);
  const int width = right - left - 1;
  auto part = [box](BoxPart k) { return static_cast<uint8_t>(box[k]); };
  put_at(rt, top, left, part(kTopLeft), attr);
  put_at(rt, top, left + 1, part(kAcross), attr, width);
  put_at(rt, top, right, part(kTopRight), attr);
  for (int row = top + 1; row <= bottom - 1; ++row) {
    put_at(rt, row, left, part(kDown), attr);
    put_at(rt, row, right, part(kDown), attr);
  }
  put_at(rt, bottom, left, part(kBottomLeft), attr);
  put_at(rt, bottom, left + 1, part(kAcross), attr, width);
  put_at(rt, bottom, right, part(kBottomRight), attr);
}

}  // namespace course
