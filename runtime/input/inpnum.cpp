// INPNUM: a number of up to six digits typed at a place on the screen.
#include <algorithm>
#include <string>

#include "runtime/input/field.h"

namespace course {

using namespace input;

int INPNUM(Runtime& rt) {
  input_prologue(rt);
  int x = find_variable(rt, 0);
  bool echo = flag(rt, 1);
  int attribute = field_attribute(rt, 2, 3);
  int row = getnum(rt, 4);
  int column = getnum(rt, 5);
  int length = static_cast<int16_t>(getnum(rt, 6));
  bool trapping = flag(rt, 7);
  if (echo) show_cursor(rt);
  if (listening(rt)) {
    int most = length > 0 ? std::min(length, 6) : length == 0 ? 1 : 6;
    tell_field(rt, most == 1 ? std::string("one digit") + (length == 0 ? "" : ", then ENTER")
                             : "a number of up to " + std::to_string(most) + " digits, then ENTER");
  }

  int i = 0;
  while (i < 6) {
    FieldKey key = read_field_key(rt, trapping, row, column + i, i);
    if (key.trap < 0) {
      rt.input.text[i] = '\0';
      store_number(rt, x, buffer_value(rt));
      return end_field(rt, key.trap);
    }
    int c = key.code;
    bool accept = true;
    if (c == kEnter) {
      if (i > 0) break;
      accept = false;
    } else if (length > 0 && c == kBackspace) {
      if (i > 0) {
        --i;
        rt.video.move_cursor(row, column + i);
        if (echo) {
          put_at(rt, row, column + i, ' ', attribute);
          tell_erase(rt, rt.input.text[i]);
        }
        continue;
      }
      accept = false;
    } else if ((length > 0 && i == length) || c < '0' || c > '9') {
      accept = false;
    }
    if (!accept) {
      error_beep(rt);
      continue;
    }
    rt.input.text[i] = static_cast<char>(c);
    if (echo) {
      put_at(rt, row, column + i, static_cast<uint8_t>(c), attribute);
      tell_echo(rt, c);
    }
    ++i;
    if (length == 0) break;
  }
  rt.input.text[i] = '\0';
  store_number(rt, x, buffer_value(rt));
  return end_field(rt, 0);
}

}  // namespace course
