// DEFWIN: defines a text window's rectangle, attributes and flags; draws nothing.
#include "runtime/screen/text_style.h"
#include "runtime/screen/text_windows.h"

namespace course {

namespace {
char first_character(int k) {
  const StatementArgs& args = Runtime::current().args;
  return args.present(k) ? args.field(k)[0] : '\0';
}
}  // namespace

int DEFWIN() {
  TextWindow* window = numbered_window("DEFWIN");
  if (!window) return 0;
  window->top = static_cast<int16_t>(getnum(1));
  window->left = static_cast<int16_t>(getnum(2));
  window->bottom = static_cast<int16_t>(getnum(3));
  window->right = static_cast<int16_t>(getnum(4));
  window->width = static_cast<int16_t>(window->right - window->left - 1);
  window->height = static_cast<int16_t>(window->bottom - window->top - 1);
  window->boxFlag = first_character(8);
  window->shadowFlag = first_character(11);
  if (colour_display()) {
    const int background = static_cast<int16_t>(getnum(7));
    window->textAttr = colour_attribute(background, static_cast<int16_t>(getnum(5)));
    window->highAttr = colour_attribute(background, static_cast<int16_t>(getnum(6)));
  } else {
    window->textAttr = 7;
    window->highAttr = first_character(9) == 'Y' ? 112 : 7;
  }
  if (first_character(10) == 'Y') clear_window_text(*window);
  return 0;
}

}  // namespace course
