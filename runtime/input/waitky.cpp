// WAITKY: waits for one key of the kind its mode asks for.
#include "runtime/input/field.h"

namespace course {

using namespace input;

int WAITKY(Runtime& rt) {
  input_prologue(rt);
  const char* mode_field = rt.args.field(0);
  char mode = mode_field != nullptr ? mode_field[0] : '\0';
  int x = find_variable(rt, 1);
  bool trapping = flag(rt, 2);
  int k = rt.args.present(3) ? find_variable(rt, 3) : kNotFound;
  for (;;) {
    int c = read_key(rt);
    store_number(rt, k, c);
    if (trapping) {
      int r = trap_key(rt, c);
      if (r < 0) {
        hide_cursor(rt);
        return r;
      }
      c = r;
    } else if (c == 0) {
      c = read_key(rt);
    }
    if (c >= 128) {
      error_beep(rt);
      continue;
    }
    switch (mode) {
      case '0':
        if (c == rt.config.enter_key) {
          store_number(rt, x, 0);
          return 0;
        }
        break;
      case '1':
      case '2':
        return 0;
      case '3':
        if (c == rt.config.enter_key || c == ' ') {
          store_number(rt, x, c == rt.config.enter_key ? 1 : 0);
          return 0;
        }
        break;
      case '4':
        if (c == rt.config.enter_key || c == rt.config.second_key) {
          store_number(rt, x, c == rt.config.enter_key ? 0 : 1);
          return 0;
        }
        break;
      case '5':
        if (c == kEscape || c == 68) {
          store_number(rt, x, c == kEscape ? 1 : 0);
          return 0;
        }
        break;
      case '6':
        store_number(rt, x, c);
        return 0;
      default:
        return 0;
    }
    error_beep(rt);
  }
}

}  // namespace course
