// The window table and the grid every defined window composes its text in.
#include "runtime/screen/text_windows.h"

#include <algorithm>
#include <cstring>

namespace course {

// Finds a statement's window and holds its text to the fixed grid, whatever rectangle was defined.
// Rows and columns of text count from 1.
TextWindow* numbered_window(Runtime& rt, const char* statement) {
  // DEFWIN's index is used for both statements, so the field must have the same place in each.
  static_assert(fields::DEFWIN::window == fields::WINTXT::window);
  const int number = static_cast<int16_t>(getnum(rt, fields::DEFWIN::window));
  if (number < 0 || number >= kMaxWindows) {
    message(rt, "\n%s ERROR, WINDOW %d NOT AVAILABLE", statement, number);
    return nullptr;
  }
  return &rt.windows[number];
}

int grid_width(const TextWindow& window) {
  return std::clamp<int>(window.width, 0, kMaxInteriorWidth);
}

int grid_height(const TextWindow& window) {
  return std::clamp<int>(window.height, 0, kMaxInteriorHeight);
}

void clear_window_text(TextWindow& window) {
  // Row 0 and column 0 are blanked too, hence the <= and the + 1.
  for (int row = 0; row <= kMaxInteriorHeight; ++row) {
    std::memset(window.grid + row * kGridColumns, ' ', kMaxInteriorWidth + 1);
  }
  window.write_row = 1;
  window.write_col = 1;
}

}  // namespace course
