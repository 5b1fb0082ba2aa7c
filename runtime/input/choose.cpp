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
  namespace field = fields::CHOOSE;
  input_prologue(rt);
  const int variable = find_variable(rt, field::variable);
  const bool echo = flag(rt, field::echo);
  const int attribute = field_attribute(rt, field::foreground, field::background);
  const bool trapping = flag(rt, field::trap);
  const bool single_key = first_char(rt, field::Key::keyword) == '0';
  const int digits = getnum(rt, field::Number::digits);
  const int lowest_key = first_char(rt, field::Key::lowest);
  const int highest_key = first_char(rt, field::Key::highest);
  if (echo) show_cursor(rt);
  if (listening(rt))
    tell_field(rt, single_key ? std::string("a key from ") + static_cast<char>(lowest_key) +
                                    " to " + static_cast<char>(highest_key)
                              : "a number from " + std::to_string(getnum(rt, field::Number::low)) +
                                    " to " + std::to_string(getnum(rt, field::Number::high)) +
                                    ", then ENTER");

  for (;;) {
    int typed = 0;  // the digits typed so far
    while (typed < kMostDigits) {
      FieldKey key = read_field_key(rt, trapping, kAnswerRow, typed, typed);
      if (key.trap < 0) return end_field(rt, key.trap);
      const int code = key.code;
      // Without the trap flag an extended key is refused as it is read; any other key that no
      // rule takes (an untrapped extended key, a code from 128 up) still clears the line first.
      bool refused_at_read = code == kRefused && !trapping && rt.input.text[typed] == '\0';
      if (refused_at_read) {
        error_beep(rt);
        continue;
      }
      if (code == kEnter && typed > 0) break;
      if (single_key && code != kEnter) {
        if (code >= lowest_key && code <= highest_key) {
          typed = 1;
          break;
        }
        error_beep(rt);
        continue;
      }
      if (echo && code != kEnter) put_at(rt, kAnswerRow, typed, ' ', attribute, kLineWidth - typed);
      if (code == kBackspace && typed > 0) {
        --typed;
        if (echo) tell_erase(rt, rt.input.text[typed]);
        put_at(rt, kAnswerRow, typed, ' ', attribute, echo ? 1 : 0);
        continue;
      }
      if (typed == digits || code < '0' || code > '9') {
        error_beep(rt);
        continue;
      }
      if (echo) {
        put_at(rt, kAnswerRow, typed, static_cast<uint8_t>(code), attribute);
        tell_echo(rt, code);
      }
      ++typed;
    }
    rt.input.text[typed] = '\0';
    int16_t value = buffer_value(rt);
    if (value < getnum(rt, field::Number::low) || value > getnum(rt, field::Number::high)) {
      show_invalid(rt, attribute);
      error_beep(rt);
      continue;
    }
    store_number(rt, variable, value);
    return end_answer_line(rt, echo, attribute);
  }
}

}  // namespace course
