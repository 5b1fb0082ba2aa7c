// WINTXT: composes literals, string variables and frames in a window's grid, then shows the
// window with its shadow, box and highlighted words.
#include <algorithm>

#include "runtime/frames/frame_items.h"
#include "runtime/screen/text_style.h"
#include "runtime/screen/text_windows.h"

namespace course {

namespace {

// Clears the window's grid, places the items in it one after the other, then shows the whole grid.
// The placing functions share write_row and write_col, so each item goes on where the one before
// stopped. Rectangle, attributes and flags come from DEFWIN, which has to run first. The limit is
// the 30 argument fields less the window number.
constexpr int kMaxItems = 29;

void put_grid(TextWindow& window, int row, int column, char character) {
  if (row < 0 || row >= kGridRows || column < 0 || column >= kGridColumns) return;
  window.grid[row * kGridColumns + column] = character;
}

char grid_at(const TextWindow& window, int row, int column) {
  return window.grid[row * kGridColumns + column];
}

// Literals and string variables continue the current row and are cut at its end.
void place_run(TextWindow& window, const char* text, std::size_t length) {
  // With width 20 and write_col 18, three cells are left. A negative room would turn into a huge
  // std::size_t in the next line, hence the max.
  const int room = std::max(0, grid_width(window) - window.write_col + 1);
  const int count = static_cast<int>(std::min<std::size_t>(length, room));
  for (int i = 0; i < count; ++i) put_grid(window, window.write_row, window.write_col + i, text[i]);
  window.write_col = static_cast<int16_t>(window.write_col + count);
}

// Frame text keeps its lines; a line longer than the interior is cut at the right edge.
void place_frame(TextWindow& window, const char* text) {
  const int width = grid_width(window);
  const int height = grid_height(window);
  for (; *text && window.write_row <= height; ++text) {
    if (*text == '\r') {
      // Once write_row passes the height the loop ends and the rest of the frame is dropped.
      ++window.write_row;
      window.write_col = 1;
    } else if (*text != '\n' && window.write_col <= width) {
      put_grid(window, window.write_row, window.write_col++, *text);
    }
  }
  // The position can be one past the interior, at most row 23 and column 79, which the 24 x 80
  // grid still holds. A following item starts at this cell and overwrites the zero.
  put_grid(window, window.write_row, window.write_col, '\0');
}

void show_window(Runtime& rt, const TextWindow& window) {
  const char marker = rt.config.highlight_marker;
  const uint8_t text_attr = static_cast<uint8_t>(window.text_attr);
  // One highlighter serves all rows, so a highlight left open at the end of a row goes on in the
  // next.
  Highlighter highlighter(text_attr, static_cast<uint8_t>(window.high_attr));
  if (window.shadow_flag == 'Y' && colour_display(rt)) {
    // Drawn before the window, which then covers the overlap: for rows 6 to 13 and columns 10 to
    // 70, the shadow stays visible in columns 8 and 9 and in row 14.
    rt.video.blank_region(window.top + 1, window.left - 2, window.bottom + 1, window.right - 2, 0);
  }
  rt.video.blank_region(window.top, window.left, window.bottom, window.right, text_attr);
  if (window.box_flag == 'Y' && (rt.config.colour_flag == 'M' || rt.display.kind != 'T')) {
    draw_box(rt, window.top, window.left, window.bottom, window.right, text_attr);
  }
  const int width = grid_width(window);
  const int height = grid_height(window);
  for (int r = 1; r <= height; ++r) {
    const int row = window.top + r;
    int c = 1;
    for (int j = 1; j <= width; ++j) {
      const char character = grid_at(window, r, j);
      rt.video.move_cursor(row, window.left + c);
      if (character == marker) {
        // For the last column j + 1 is at most 79, still inside the grid row; grid_at itself
        // checks no bounds.
        if (highlighter.marker(grid_at(window, r, j + 1))) {
          put_at(rt, row, window.left + c++, ' ', highlighter.normal());
        }
      } else {
        put_at(rt, row, window.left + c++, static_cast<uint8_t>(character), highlighter.current());
      }
    }
    // A closing marker that shows no blank leaves c one behind j. One such marker in a row of
    // width 20 ends with c at 20, and one cell is filled here.
    if (c <= width) put_at(rt, row, window.left + c, ' ', highlighter.current(), width - c + 1);
  }
}

}  // namespace

int WINTXT(Runtime& rt) {
  TextWindow* window = numbered_window(rt, "WINTXT");
  if (!window) return 0;
  clear_window_text(*window);
  const StatementArgs& args = rt.args;
  namespace group = fields::WINTXT::group;
  for (int n = 0; n < kMaxItems && args.present(group::at(n, group::item)); ++n) {
    const ItemText item = resolve_item(rt, args.field(group::at(n, group::item)));
    if (item.kind == ItemKind::Frame) {
      place_frame(*window, item.text);
    } else {
      place_run(*window, item.text, item.length);
    }
  }
  show_window(rt, *window);
  return 0;
}

}  // namespace course
