// DEFWIN: defines a text window's rectangle, attributes and flags; draws nothing.
#include "runtime/screen/text_style.h"
#include "runtime/screen/text_windows.h"

namespace course {

namespace {
char first_character(Runtime& rt, int k) {
  const StatementArgs& args = rt.args;
  return args.present(k) ? args.field(k)[0] : '\0';
}
}  // namespace

int DEFWIN(Runtime& rt) {
  TextWindow* window = numbered_window(rt, "DEFWIN");
  if (!window) return 0;
  window->top = static_cast<int16_t>(getnum(rt, 1));
  window->left = static_cast<int16_t>(getnum(rt, 2));
  window->bottom = static_cast<int16_t>(getnum(rt, 3));
  window->right = static_cast<int16_t>(getnum(rt, 4));
  window->width = static_cast<int16_t>(window->right - window->left - 1);
  window->height = static_cast<int16_t>(window->bottom - window->top - 1);
  window->box_flag = first_character(rt, 8);
  window->shadow_flag = first_character(rt, 11);
  if (colour_display(rt)) {
    const int background = static_cast<int16_t>(getnum(rt, 7));
    window->text_attr = colour_attribute(background, static_cast<int16_t>(getnum(rt, 5)));
    window->high_attr = colour_attribute(background, static_cast<int16_t>(getnum(rt, 6)));
  } else {
    window->text_attr = 7;
    window->high_attr = first_character(rt, 9) == 'Y' ? 112 : 7;
  }
  if (first_character(rt, 10) == 'Y') clear_window_text(*window);
  return 0;
}

}  // namespace course
