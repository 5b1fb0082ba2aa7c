// INPKEY: a short answer typed on the answer line, row 23.
#include "runtime/input/field.h"

namespace course {

using namespace input;

// Builds the answer in rt.input.text one key at a time, with `typed` as both its length and the
// screen column of the next key. ENTER or a leading blank leaves the loop; the text is then
// terminated, stored in the variable and handed over to end_answer_line.
int INPKEY(Runtime& rt) {
  namespace field = fields::INPKEY;
  input_prologue(rt);
  const int variable = find_variable(rt, field::variable);
  const bool echo = flag(rt, field::echo);
  const int attribute = field_attribute(rt, field::foreground, field::background);
  const char letter = case_letter(rt, field::letter_case);
  const bool trapping = flag(rt, field::trap);
  const int capacity = text_capacity(rt, variable, kLineWidth);
  if (echo) show_cursor(rt);
  if (listening(rt))
    tell_field(rt, capacity == 1
                       ? "answer: one character, then ENTER"
                       : "answer: up to " + std::to_string(capacity) + " characters, then ENTER");

  int typed = 0;  // the characters typed so far; the next goes into column `typed`
  while (typed < kLineWidth) {
    FieldKey key = read_field_key(rt, trapping, kAnswerRow, typed, typed);
    // The variable is not written on this path, whereas INPNUM stores what was typed before a
    // trapped key.
    if (key.trap < 0) return end_field(rt, key.trap);
    int code = key.code;
    if (code == kBackspace && typed > 0) {
      --typed;
      if (echo) tell_erase(rt, rt.input.text[typed]);
      put_at(rt, kAnswerRow, typed, ' ', attribute, echo ? 1 : 0);
      continue;
    }
    // A blank as the first key is a whole answer, taken without ENTER or echo; later blanks are
    // ordinary text.
    if (code == ' ' && typed == 0) {
      rt.input.text[0] = ' ';
      typed = 1;
      break;
    }
    if (code == kEnter) break;
    code = apply_case(letter, code);
    // The range is tested after the case change. With capacity 3, a fourth character beeps and
    // `typed` stays 3, so ENTER and Backspace, handled above, still work.
    if (code == kRefused || typed == capacity || code < 32 || code > 'z') {
      error_beep(rt);
      continue;
    }
    rt.input.text[typed] = static_cast<char>(code);
    if (echo) {
      put_at(rt, kAnswerRow, typed, static_cast<uint8_t>(code), attribute);
      tell_echo(rt, code);
    }
    ++typed;
  }
  rt.input.text[typed] = '\0';
  store_text(rt, variable, rt.input.text);
  return end_answer_line(rt, echo, attribute);
}

}  // namespace course
