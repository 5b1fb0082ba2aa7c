// INPKEY: a short answer typed on the answer line, row 23.
#include "runtime/input/field.h"

namespace course {

using namespace input;

int INPKEY(Runtime& rt) {
  input_prologue(rt);
  int s = find_variable(rt, 0);
  bool echo = flag(rt, 1);
  int attribute = field_attribute(rt, 2, 3);
  char letter = case_letter(rt, 4);
  bool trapping = flag(rt, 5);
  int capacity = text_capacity(rt, s, 80);
  if (echo) show_cursor(rt);
  if (listening(rt))
    tell_field(rt, capacity == 1
                       ? "answer: one character, then ENTER"
                       : "answer: up to " + std::to_string(capacity) + " characters, then ENTER");

  int i = 0;
  while (i < 80) {
    FieldKey key = read_field_key(rt, trapping, kAnswerRow, i, i);
    if (key.trap < 0) return end_field(rt, key.trap);
    int c = key.code;
    if (c == kBackspace && i > 0) {
      --i;
      if (echo) tell_erase(rt, rt.input.text[i]);
      put_at(rt, kAnswerRow, i, ' ', attribute, echo ? 1 : 0);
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
      error_beep(rt);
      continue;
    }
    rt.input.text[i] = static_cast<char>(c);
    if (echo) {
      put_at(rt, kAnswerRow, i, static_cast<uint8_t>(c), attribute);
      tell_echo(rt, c);
    }
    ++i;
  }
  rt.input.text[i] = '\0';
  store_text(rt, s, rt.input.text);
  return end_answer_line(rt, echo, attribute);
}

}  // namespace course
