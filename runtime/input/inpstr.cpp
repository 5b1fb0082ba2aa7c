// INPSTR: a string typed at a place on the screen, optionally shaped by a template whose
// non-blank characters are fixed characters that the cursor steps over.
#include <string>

#include "runtime/input/field.h"

namespace course {

using namespace input;

namespace {

struct Template {
  std::string text;  // blanks are the places where keys go; past its end every place is blank
  int places = 0;
  bool fixed(int place) const {
    return place < static_cast<int>(text.size()) && text[place] != ' ';
  }
};

// The length or template field: a literal or a string variable is a template, anything else a
// length.
Template read_template(Runtime& rt) {
  constexpr int kField = fields::INPSTR::length;
  Template shape;
  const char* field = rt.args.field(kField);
  unsigned char first = field != nullptr ? static_cast<unsigned char>(field[0]) : 0;
  if (first == '"' || (first > '9' && first < 128)) {
    char text[kMaxArgText + 1] = {};
    getstr(rt, kField, text, sizeof text);
    shape.text = std::string(text).substr(0, kLineWidth - 1);
    for (char c : shape.text) shape.places += c == ' ';
    shape.text += ' ';
  } else {
    shape.places = static_cast<int16_t>(getnum(rt, kField));
  }
  return shape;
}

}  // namespace

int INPSTR(Runtime& rt) {
  namespace field = fields::INPSTR;
  input_prologue(rt);
  const int variable = find_variable(rt, field::variable);
  const bool echo = flag(rt, field::echo);
  const int attribute = field_attribute(rt, field::foreground, field::background);
  const char letter = case_letter(rt, field::letter_case);
  const int row = getnum(rt, field::row);
  const int column = getnum(rt, field::column);
  const Template shape = read_template(rt);
  const bool trapping = flag(rt, field::trap);
  const int capacity = text_capacity(rt, variable, kLineWidth);
  const int places = shape.places;
  if (echo) show_cursor(rt);
  if (listening(rt)) {
    int most = places > 0 ? std::min(places, capacity) : 0;
    tell_field(rt, places == 0  ? std::string("one character")
                   : places < 0 ? std::string("text, then ENTER")
                   : most == 1
                       ? std::string("one character, then ENTER")
                       : "text of up to " + std::to_string(most) + " characters, then ENTER");
  }

  int typed = 0;  // the characters typed so far
  int skip = 0;   // the fixed characters of the template stepped over so far
  while (typed < kLineWidth) {
    // A run of fixed characters is stepped over whole; one step per position would put the key
    // on the run's second character.
    while (shape.fixed(typed + skip)) ++skip;
    int place = column + typed + skip;
    FieldKey key = read_field_key(rt, trapping, row, place, typed);
    if (key.trap < 0) {
      rt.input.text[typed] = '\0';
      store_text(rt, variable, rt.input.text);
      return end_field(rt, key.trap);
    }
    const int code = key.code;
    if (code == kEnter) break;
    if (places > 0 && code == kBackspace && typed > 0) {
      --typed;
      if (echo) tell_erase(rt, rt.input.text[typed]);
      while (skip > 0 && shape.fixed(typed + skip)) --skip;
      put_at(rt, row, column + typed + skip, ' ', attribute, echo ? 1 : 0);
      continue;
    }
    bool full = places > 0 && (typed == capacity || typed == places);
    if (code == kRefused || code == kBackspace || full || code < 32 || code > 'z') {
      error_beep(rt);
      continue;
    }
    char character = static_cast<char>(apply_case(letter, code));
    rt.input.text[typed] = character;
    if (echo) {
      put_at(rt, row, place, static_cast<uint8_t>(character), attribute);
      tell_echo(rt, character);
    }
    ++typed;
    if (places == 0) break;
  }
  rt.input.text[typed] = '\0';
  store_text(rt, variable, rt.input.text);
  return end_field(rt, 0);
}

}  // namespace course
