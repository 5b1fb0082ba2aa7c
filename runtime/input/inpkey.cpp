// INPKEY: a short answer typed on the answer line, row 23.
#include "runtime/input/field.h"

namespace course {

using namespace input;

int INPKEY() {
  Runtime& rt = Runtime::current();
  input_prologue();
  int s = find_variable(0);
  bool echo = flag(1);
  int attribute = field_attribute(2, 3);
  char letter = case_letter(4);
  bool trapping = flag(5);
  int capacity = text_capacity(s, 80);
  if (echo) show_cursor();
  if (listening())
    tell_field(capacity == 1
                   ? "answer: one character, then ENTER"
                   : "answer: up to " + std::to_string(capacity) + " characters, then ENTER");

  int i = 0;
  while (i < 80) {
    FieldKey key = read_field_key(trapping, kAnswerRow, i, i);
    if (key.trap < 0) return end_field(key.trap);
    int c = key.code;
    if (c == kBackspace && i > 0) {
      --i;
      if (echo) tell_erase(rt.input.text[i]);
      put_at(kAnswerRow, i, ' ', attribute, echo ? 1 : 0);
      continue;
    }
    if (c == ' ' && i == 0) {
      rt.input.text[0] = ' ';
      i = 1;
      break;
    }
    if (c == kEnter) break;
    c = apply_case(letter, c);
    if (c == kRefused || i == capacity || c < 32 || c > 'z') {
      error_beep();
      continue;
    }
    rt.input.text[i] = static_cast<char>(c);
    if (echo) {
      put_at(kAnswerRow, i, static_cast<uint8_t>(c), attribute);
      tell_echo(c);
    }
    ++i;
  }
  rt.input.text[i] = '\0';
  store_text(s, rt.input.text);
  return end_answer_line(echo, attribute);
}

}  // namespace course
