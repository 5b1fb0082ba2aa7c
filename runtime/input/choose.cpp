// CHOOSE: a menu choice typed on the answer line, a number between two bounds or, in the
// single-key form, one key within a range.
#include "runtime/input/field.h"

namespace course {

using namespace input;

namespace {

constexpr char kInvalid[] = "INVALID RESPONSE";
constexpr int kMessageColumn = 44;

void show_invalid(Runtime& rt, int attribute) {
  for (int k = 0; kInvalid[k] != '\0'; ++k) {
    put_at(rt, kAnswerRow, kMessageColumn + k, static_cast<uint8_t>(kInvalid[k]), attribute);
  }
  put_at(rt, kAnswerRow, 60, ' ', attribute, 20);
}

int first_char(Runtime& rt, int k) {
  const char* text = rt.args.field(k);
  return text != nullptr ? static_cast<unsigned char>(text[0]) : 0;
}

}  // namespace

int CHOOSE(Runtime& rt) {
  input_prologue(rt);
  int x = find_variable(rt, 3);
  bool echo = flag(rt, 4);
  int attribute = field_attribute(rt, 5, 6);
  bool trapping = flag(rt, 7);
  bool single_key = first_char(rt, 0) == '0';
  int digits = getnum(rt, 0);
  if (echo) show_cursor(rt);
  if (listening(rt))
    tell_field(rt, single_key ? std::string("a key from ") + static_cast<char>(first_char(rt, 1)) +
                                    " to " + static_cast<char>(first_char(rt, 2))
                              : "a number from " + std::to_string(getnum(rt, 1)) + " to " +
                                    std::to_string(getnum(rt, 2)) + ", then ENTER");

  for (;;) {
    int i = 0;
    while (i < 6) {
      FieldKey key = read_field_key(rt, trapping, kAnswerRow, i, i);
      if (key.trap < 0) return end_field(rt, key.trap);
      int c = key.code;
      // Without the trap flag an extended key is refused as it is read; any other key that no
      // rule takes (an untrapped extended key, a code from 128 up) still clears the line first.
      bool refused_at_read = c == kRefused && !trapping && rt.input.text[i] == '\0';
      if (refused_at_read) {
        error_beep(rt);
        continue;
      }
      if (c == kEnter && i > 0) break;
      if (single_key && c != kEnter) {
        if (c >= first_char(rt, 1) && c <= first_char(rt, 2)) {
          i = 1;
          break;
        }
        error_beep(rt);
        continue;
      }
      if (echo && c != kEnter) put_at(rt, kAnswerRow, i, ' ', attribute, 80 - i);
      if (c == kBackspace && i > 0) {
        --i;
        if (echo) tell_erase(rt, rt.input.text[i]);
        put_at(rt, kAnswerRow, i, ' ', attribute, echo ? 1 : 0);
        continue;
      }
      if (i == digits || c < '0' || c > '9') {
        error_beep(rt);
        continue;
      }
      if (echo) {
        put_at(rt, kAnswerRow, i, static_cast<uint8_t>(c), attribute);
        tell_echo(rt, c);
      }
      ++i;
    }
    rt.input.text[i] = '\0';
    int16_t value = buffer_value(rt);
    if (value < getnum(rt, 1) || value > getnum(rt, 2)) {
      show_invalid(rt, attribute);
      error_beep(rt);
      continue;
    }
    store_number(rt, x, value);
    return end_answer_line(rt, echo, attribute);
  }
}

}  // namespace course
