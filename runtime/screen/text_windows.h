// The table of defined text windows and the limits of a window's text grid.
#pragma once

#include "runtime/runtime.h"

namespace course {

constexpr int kGridColumns = 80;
constexpr int kGridRows = 24;
constexpr int kMaxInteriorWidth = 78;
constexpr int kMaxInteriorHeight = 22;

// The window numbered by field 0 of the statement, or nullptr after a message naming the
// statement when the number is outside the table.
TextWindow* numbered_window(Runtime& rt, const char* statement);

// The interior as far as the grid holds it.
int grid_width(const TextWindow& window);
int grid_height(const TextWindow& window);

// Blanks the grid and starts writing at row 1, column 1.
void clear_window_text(TextWindow& window);

}  // namespace course
