// WAITKY: waits for one key of the kind its mode asks for.
#include "runtime/input/field.h"

namespace course {

using namespace input;

// Reads keys until one suits the mode, beeping at the others. Each pass records the code read,
// resolves trapped and two-part keys, then lets the mode accept or refuse. An accepted key returns
// 0 and a trapped one its negative code.
int WAITKY(Runtime& rt) {
  namespace field = fields::WAITKY;
  input_prologue(rt);
  const char* mode_field = rt.args.field(field::mode);
  const char mode = mode_field != nullptr ? mode_field[0] : '\0';
  const int result = find_variable(rt, field::result);
  const bool trapping = flag(rt, field::trap);
  const int key_variable = rt.args.present(field::key) ? find_variable(rt, field::key) : kNotFound;
  for (;;) {
    int code = read_key(rt);
    // This comes before any test, so refused and trapped keys are recorded too; for a two-part key
    // the variable gets the leading 0.
    store_number(rt, key_variable, code);
    // trap_key reads the second part itself after a 0. Reading it here as well would swallow the
    // next key.
    if (trapping) {
      const int trapped = trap_key(rt, code);
      if (trapped < 0) {
        hide_cursor(rt);
        return trapped;
      }
      code = trapped;
    } else if (code == 0) {
      code = read_key(rt);
    }
    // Such codes are refused in every mode, even those that take any other key.
    if (code >= 128) {
      error_beep(rt);
      continue;
    }
    switch (mode) {
      case '0':
        if (code == rt.config.enter_key) {
          store_number(rt, result, 0);
          return 0;
        }
        break;
      case '1':
      case '2':
        return 0;
      case '3':
        if (code == rt.config.enter_key || code == ' ') {
          store_number(rt, result, code == rt.config.enter_key ? 1 : 0);
          return 0;
        }
        break;
      case '4':
        if (code == rt.config.enter_key || code == rt.config.second_key) {
          // The senses differ by mode: ENTER gives 0 here but 1 in mode 3.
          store_number(rt, result, code == rt.config.enter_key ? 0 : 1);
          return 0;
        }
        break;
      case '5':
        if (code == kEscape || code == 68) {
          store_number(rt, result, code == kEscape ? 1 : 0);
          return 0;
        }
        break;
      case '6':
        store_number(rt, result, code);
        return 0;
      // An absent mode field also lands here: the key is accepted and `result` stays unchanged.
      default:
        return 0;
    }
    error_beep(rt);
  }
}

}  // namespace course
