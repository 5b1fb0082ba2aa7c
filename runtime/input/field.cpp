/*
 * Supplies the steps from which an input statement builds its editing loop: decoding the style
 * arguments, reading and showing keys one at a time, and storing the result. read_field_key puts
 * each raw code into rt.input.text, and buffer_value later reads digits from that same buffer, so
 * the statement must end the accepted digits with a zero byte first. A field closes through
 * end_field or end_answer_line, which both apply the demonstration delay.
 */
#include "runtime/input/field.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace course::input {

bool flag(Runtime& rt, int k) {
  const char* text = rt.args.field(k);
  return text != nullptr && text[0] == 'Y';
}

char case_letter(Runtime& rt, int k) {
  const char* text = rt.args.field(k);
  return text != nullptr ? text[0] : '\0';
}

int apply_case(char letter, int code) {
  // The C library defines toupper and tolower only for EOF and 0 to 255, so code must lie in that
  // range.
  if (letter == 'U') return std::toupper(code);
  if (letter == 'L') return std::tolower(code);
  return code;
}

int find_variable(Runtime& rt, int k) {
  const char* name = rt.args.field(k);
  return name == nullptr ? kNotFound : lookup(rt, name);
}

int text_capacity(Runtime& rt, int entry, int fallback) {
  const Symbol* symbol = symbol_at(rt, entry);
  // The symbol is read only after string_text has accepted the entry.
  return string_text(rt, entry) != nullptr ? symbol->maximum : fallback;
}

void store_text(Runtime& rt, int entry, const char* text) {
  char* destination = string_text(rt, entry);
  if (destination == nullptr) return;
  std::size_t length =
      std::min(std::strlen(text), static_cast<std::size_t>(symbol_at(rt, entry)->maximum));
  // memmove allows the text to overlap the variable's own storage. The zero byte may land at index
  // maximum, so the storage needs one byte more than that.
  std::memmove(destination, text, length);
  destination[length] = '\0';
}

int field_attribute(Runtime& rt, int foreground_field, int background_field) {
  if (rt.config.colour_flag != 'C') return 7;
  uint32_t background = static_cast<uint32_t>(getnum(rt, background_field));
  // Foreground 14 on background 1 gives 30; only the low 8 bits are kept.
  return static_cast<int>((background * 16u + static_cast<uint32_t>(getnum(rt, foreground_field))) &
                          0xFFu);
}

void show_cursor(Runtime& rt) { rt.video.cursor_lines(7, 7); }
void hide_cursor(Runtime& rt) { rt.video.cursor_lines(32, 13); }

void put_at(Runtime& rt, int row, int column, uint8_t character, int attribute, int count) {
  pc::Video& video = rt.video;
  video.move_cursor(row, column);
  video.put_cell(character, static_cast<uint8_t>(attribute), count);
}

void demo_half_delay(Runtime& rt) {
  const CourseConfig& config = rt.config;
  if (config.run_mode == 'D') delay_hundredths(rt, config.demo_delay / 2);
}

int end_field(Runtime& rt, int result) {
  hide_cursor(rt);
  demo_half_delay(rt);
  return result;
}

int end_answer_line(Runtime& rt, bool echo, int attribute) {
  if (echo) {
    hide_cursor(rt);
    put_at(rt, kAnswerRow, 0, ' ', attribute, 40);
  }
  demo_half_delay(rt);
  return 0;
}

FieldKey read_field_key(Runtime& rt, bool trapping, int row, int column, int position) {
  rt.video.move_cursor(row, column);
  const int code = read_key(rt);
  // The code is stored before it is judged, so even a refused key overwrites this position; an
  // extended key leaves a zero there, which CHOOSE tests for.
  rt.input.text[position] = static_cast<char>(code);
  FieldKey key;
  if (trapping) {
    const int trapped = trap_key(rt, code);
    if (trapped < 0) {
      key.trap = trapped;
      return key;
    }
  } else if (code == 0) {
    // An extended key arrives as 0 followed by a second code; that code is consumed here, or it
    // would pass for the next key typed.
    read_key(rt);
  }
  // An extended key that was not trapped, and codes from 128 up, are refused by every field.
  key.code = code == 0 || code >= 128 ? kRefused : code;
  return key;
}

bool listening(Runtime& rt) { return rt.machine.listening(); }

void tell_field(Runtime& rt, const std::string& what) {
  rt.machine.tell(pc::NoticeKind::Field, what);
}

void tell_echo(Runtime& rt, int character) {
  if (listening(rt))
    rt.machine.tell(pc::NoticeKind::Echo, std::string(1, static_cast<char>(character)));
}

void tell_erase(Runtime& rt, int character) {
  if (listening(rt))
    rt.machine.tell(pc::NoticeKind::Erase, std::string(1, static_cast<char>(character)));
}

int16_t buffer_value(Runtime& rt) {
  int32_t value = 0;
  const char* text = rt.input.text;
  for (int i = 0; i < 80 && text[i] >= '0' && text[i] <= '9'; ++i) {
    // Unsigned arithmetic lets a long run of digits wrap without signed overflow.
    value = static_cast<int32_t>(static_cast<uint32_t>(value) * 10u + (text[i] - '0'));
  }
  // Keeps the low 16 bits: 70000 becomes 4464. With no leading digit the result is 0.
  return static_cast<int16_t>(value);
}

}  // namespace course::input
