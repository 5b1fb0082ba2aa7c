// CHOOSE: a menu choice typed on the answer line, a number between two bounds or, in the
// single-key form, one key within a range.
#include "runtime/input/field.h"

namespace course {

using namespace input;

namespace {

constexpr char kInvalid[] = "INVALID RESPONSE";
constexpr int kMessageColumn = 44;

void show_invalid(int attribute) {
  for (int k = 0; kInvalid[k] != '\0'; ++k) {
    put_at(kAnswerRow, kMessageColumn + k, static_cast<uint8_t>(kInvalid[k]), attribute);
  }
  put_at(kAnswerRow, 60, ' ', attribute, 20);
}

int first_char(int k) {
  const char* text = Runtime::current().args.field(k);
  return text != nullptr ? static_cast<unsigned char>(text[0]) : 0;
}

}  // namespace

int CHOOSE() {
  Runtime& rt = Runtime::current();
  input_prologue();
  int x = find_variable(3);
  bool echo = flag(4);
  int attribute = field_attribute(5, 6);
  bool trapping = flag(7);
  bool single_key = first_char(0) == '0';
  int digits = getnum(0);
  if (echo) show_cursor();
  if (listening())
    tell_field(single_key ? std::string("a key from ") + static_cast<char>(first_char(1)) + " to " +
                                static_cast<char>(first_char(2))
                          : "a number from " + std::to_string(getnum(1)) + " to " +
                                std::to_string(getnum(2)) + ", then ENTER");

  for (;;) {
    int i = 0;
    while (i < 6) {
      FieldKey key = read_field_key(trapping, kAnswerRow, i, i);
      if (key.trap < 0) return end_field(key.trap);
      int c = key.code;
      // Without the trap flag an extended key is refused as it is read; any other key that no
      // rule takes (an untrapped extended key, a code from 128 up) still clears the line first.
      bool refused_at_read = c == kRefused && !trapping && rt.input.text[i] == '\0';
      if (refused_at_read) {
        error_beep();
        continue;
      }
      if (c == kEnter && i > 0) break;
      if (single_key && c != kEnter) {
        if (c >= first_char(1) && c <= first_char(2)) {
          i = 1;
          break;
        }
        error_beep();
        continue;
      }
      if (echo && c != kEnter) put_at(kAnswerRow, i, ' ', attribute, 80 - i);
      if (c == kBackspace && i > 0) {
        --i;
        if (echo) tell_erase(rt.input.text[i]);
        put_at(kAnswerRow, i, ' ', attribute, echo ? 1 : 0);
        continue;
      }
      if (i == digits || c < '0' || c > '9') {
        error_beep();
        continue;
      }
      if (echo) {
        put_at(kAnswerRow, i, static_cast<uint8_t>(c), attribute);
        tell_echo(c);
      }
      ++i;
    }
    rt.input.text[i] = '\0';
    int16_t value = buffer_value();
    if (value < getnum(1) || value > getnum(2)) {
      show_invalid(attribute);
      error_beep();
      continue;
    }
    store_number(x, value);
    return end_answer_line(echo, attribute);
  }
}

}  // namespace course
