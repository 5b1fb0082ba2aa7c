// DEFWIN: defines a text window's rectangle, attributes and flags; draws nothing.
#include "runtime/screen/text_style.h"
#include "runtime/screen/text_windows.h"

namespace course {

namespace {
// Fills one entry of the runtime's window table from the statement's fields; WINTXT later takes
// the rectangle, attributes and flags from that entry. A flag field that is absent reads as '\0'
// here, so leaving it out has the same effect as any letter but 'Y'.
char first_character(Runtime& rt, int k) {
  const StatementArgs& args = rt.args;
  return args.present(k) ? args.field(k)[0] : '\0';
}
}  // namespace

int DEFWIN(Runtime& rt) {
  namespace field = fields::DEFWIN;
  TextWindow* window = numbered_window(rt, "DEFWIN");
  if (!window) return 0;
  window->top = static_cast<int16_t>(getnum(rt, field::top));
  window->left = static_cast<int16_t>(getnum(rt, field::left));
  window->bottom = static_cast<int16_t>(getnum(rt, field::bottom));
  window->right = static_cast<int16_t>(getnum(rt, field::right));
  // The interior leaves out both edges: left 10 and right 70 give 59 columns. Edges that touch or
  // cross give 0 or less, which grid_width turns into 0.
  window->width = static_cast<int16_t>(window->right - window->left - 1);
  window->height = static_cast<int16_t>(window->bottom - window->top - 1);
  window->box_flag = first_character(rt, field::box);
  window->shadow_flag = first_character(rt, field::shadow);
  if (colour_display(rt)) {
    const int background = static_cast<int16_t>(getnum(rt, field::background));
    window->text_attr =
        colour_attribute(background, static_cast<int16_t>(getnum(rt, field::foreground)));
    window->high_attr =
        colour_attribute(background, static_cast<int16_t>(getnum(rt, field::highlight)));
  } else {
    window->text_attr = 7;
    // 112 is 7 x 16 + 0, attribute 7 with background and foreground exchanged.
    window->high_attr = first_character(rt, field::reverse) == 'Y' ? 112 : 7;
  }
  if (first_character(rt, field::clear) == 'Y') clear_window_text(*window);
  return 0;
}

}  // namespace course
