// INPNUM: a number of up to six digits typed at a place on the screen.
#include <algorithm>
#include <string>

#include "runtime/input/field.h"

namespace course {

using namespace input;

// Collects digits in rt.input.text, echoing them from the given row and column, and stores their
// value in the variable. The sign of `length` chooses how the field ends and whether Backspace
// works. Refused keys beep and leave the digits as they were; a trapped key ends the field early.
int INPNUM(Runtime& rt) {
  namespace field = fields::INPNUM;
  input_prologue(rt);
  const int variable = find_variable(rt, field::variable);
  const bool echo = flag(rt, field::echo);
  const int attribute = field_attribute(rt, field::foreground, field::background);
  const int row = getnum(rt, field::row);
  const int column = getnum(rt, field::column);
  // Above 0 the most digits, with ENTER and Backspace; 0 one digit; below 0 up to kMostDigits,
  // with ENTER.
  const int length = static_cast<int16_t>(getnum(rt, field::length));
  const bool trapping = flag(rt, field::trap);
  if (echo) show_cursor(rt);
  if (listening(rt)) {
    int most = length > 0 ? std::min(length, kMostDigits) : length == 0 ? 1 : kMostDigits;
    tell_field(rt, most == 1 ? std::string("one digit") + (length == 0 ? "" : ", then ENTER")
                             : "a number of up to " + std::to_string(most) + " digits, then ENTER");
  }

  int typed = 0;  // the digits typed so far
  // Reaching kMostDigits ends the field without ENTER, whatever `length` is.
  while (typed < kMostDigits) {
    FieldKey key = read_field_key(rt, trapping, row, column + typed, typed);
    if (key.trap < 0) {
      // The digits typed so far are stored even on a trapped key; the terminator must come first,
      // as the buffer may still hold later characters from a longer entry.
      rt.input.text[typed] = '\0';
      store_number(rt, variable, buffer_value(rt));
      return end_field(rt, key.trap);
    }
    const int code = key.code;
    bool accept = true;
    // ENTER needs at least one digit before it, so an empty number is refused with a beep.
    if (code == kEnter) {
      if (typed > 0) break;
      accept = false;
    } else if (length > 0 && code == kBackspace) {
      if (typed > 0) {
        --typed;
        // The cursor steps back even when echo is off; only the erasing depends on echo.
        rt.video.move_cursor(row, column + typed);
        if (echo) {
          put_at(rt, row, column + typed, ' ', attribute);
          tell_erase(rt, rt.input.text[typed]);
        }
        continue;
      }
      accept = false;
    } else if ((length > 0 && typed == length) || code < '0' || code > '9') {
      accept = false;
    }
    if (!accept) {
      error_beep(rt);
      continue;
    }
    rt.input.text[typed] = static_cast<char>(code);
    if (echo) {
      put_at(rt, row, column + typed, static_cast<uint8_t>(code), attribute);
      tell_echo(rt, code);
    }
    ++typed;
    // Length 0 takes its single digit and finishes at once.
    if (length == 0) break;
  }
  rt.input.text[typed] = '\0';
  store_number(rt, variable, buffer_value(rt));
  return end_field(rt, 0);
}

}  // namespace course
