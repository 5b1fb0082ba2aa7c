// INPSTR: a string typed at a place on the screen, optionally shaped by a template whose
// non-blank characters are fixed characters that the cursor steps over.
#include <string>

#include "runtime/input/field.h"

namespace course {

using namespace input;

namespace {

constexpr int kTemplateField = 7;

struct Template {
  std::string text;  // blanks are the places where keys go; past its end every place is blank
  int places = 0;
  bool fixed(int p) const { return p < static_cast<int>(text.size()) && text[p] != ' '; }
};

Template read_template(Runtime& rt) {
  Template t;
  const char* field = rt.args.field(kTemplateField);
  unsigned char first = field != nullptr ? static_cast<unsigned char>(field[0]) : 0;
  if (first == '"' || (first > '9' && first < 128)) {
    char text[kMaxArgText + 1] = {};
    getstr(rt, kTemplateField, text, sizeof text);
    t.text = std::string(text).substr(0, 79);
    for (char c : t.text) t.places += c == ' ';
    t.text += ' ';
  } else {
    t.places = static_cast<int16_t>(getnum(rt, kTemplateField));
  }
  return t;
}

}  // namespace

int INPSTR(Runtime& rt) {
  input_prologue(rt);
  int s = find_variable(rt, 0);
  bool echo = flag(rt, 1);
  int attribute = field_attribute(rt, 2, 3);
  char letter = case_letter(rt, 4);
  int row = getnum(rt, 5);
  int column = getnum(rt, 6);
  Template shape = read_template(rt);
  bool trapping = flag(rt, 8);
  int capacity = text_capacity(rt, s, 80);
  int n = shape.places;
  if (echo) show_cursor(rt);
  if (listening(rt)) {
    int most = n > 0 ? std::min(n, capacity) : 0;
    tell_field(rt, n == 0  ? std::string("one character")
                   : n < 0 ? std::string("text, then ENTER")
                   : most == 1
                       ? std::string("one character, then ENTER")
                       : "text of up to " + std::to_string(most) + " characters, then ENTER");
  }

  int i = 0;
  int skip = 0;
  while (i < 80) {
    // A run of fixed characters is stepped over whole; one step per position would put the key
    // on the run's second character.
    while (shape.fixed(i + skip)) ++skip;
    int place = column + i + skip;
    FieldKey key = read_field_key(rt, trapping, row, place, i);
    if (key.trap < 0) {
      rt.input.text[i] = '\0';
      store_text(rt, s, rt.input.text);
      return end_field(rt, key.trap);
    }
    int c = key.code;
    if (c == kEnter) break;
    if (n > 0 && c == kBackspace && i > 0) {
      --i;
      if (echo) tell_erase(rt, rt.input.text[i]);
      while (skip > 0 && shape.fixed(i + skip)) --skip;
      put_at(rt, row, column + i + skip, ' ', attribute, echo ? 1 : 0);
      continue;
    }
    bool full = n > 0 && (i == capacity || i == n);
    if (c == kRefused || c == kBackspace || full || c < 32 || c > 'z') {
      error_beep(rt);
      continue;
    }
    char typed = static_cast<char>(apply_case(letter, c));
    rt.input.text[i] = typed;
    if (echo) {
      put_at(rt, row, place, static_cast<uint8_t>(typed), attribute);
      tell_echo(rt, typed);
    }
    ++i;
    if (n == 0) break;
  }
  rt.input.text[i] = '\0';
  store_text(rt, s, rt.input.text);
  return end_field(rt, 0);
}

}  // namespace course
