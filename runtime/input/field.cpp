#include "runtime/input/field.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace course::input {

bool flag(int k) {
  const char* text = Runtime::current().args.field(k);
  return text != nullptr && text[0] == 'Y';
}

char case_letter(int k) {
  const char* text = Runtime::current().args.field(k);
  return text != nullptr ? text[0] : '\0';
}

int apply_case(char letter, int c) {
  if (letter == 'U') return std::toupper(c);
  if (letter == 'L') return std::tolower(c);
  return c;
}

int find_variable(int k) {
  const char* name = Runtime::current().args.field(k);
  return name == nullptr ? kNotFound : lookup(name);
}

int text_capacity(int entry, int fallback) {
  const Symbol* symbol = symbol_at(entry);
  return string_text(entry) != nullptr ? symbol->maximum : fallback;
}

void store_text(int entry, const char* text) {
  char* destination = string_text(entry);
  if (destination == nullptr) return;
  std::size_t length =
      std::min(std::strlen(text), static_cast<std::size_t>(symbol_at(entry)->maximum));
  std::memmove(destination, text, length);
  destination[length] = '\0';
}

int field_attribute(int foreground_field, int background_field) {
  if (Runtime::current().config.colourFlag != 'C') return 7;
  uint32_t background = static_cast<uint32_t>(getnum(background_field));
  return static_cast<int>((background * 16u + static_cast<uint32_t>(getnum(foreground_field))) &
                          0xFFu);
}

void show_cursor() { Runtime::current().video.cursor_lines(7, 7); }
void hide_cursor() { Runtime::current().video.cursor_lines(32, 13); }

void put_at(int row, int column, uint8_t character, int attribute, int count) {
  pc::Video& video = Runtime::current().video;
  video.move_cursor(row, column);
  video.put_cell(character, static_cast<uint8_t>(attribute), count);
}

void demo_half_delay() {
  const CourseConfig& config = Runtime::current().config;
  if (config.runMode == 'D') delay_hundredths(config.demoDelay / 2);
}

int end_field(int result) {
  hide_cursor();
  demo_half_delay();
  return result;
}

int end_answer_line(bool echo, int attribute) {
  if (echo) {
    hide_cursor();
    put_at(kAnswerRow, 0, ' ', attribute, 40);
  }
  demo_half_delay();
  return 0;
}

FieldKey read_field_key(bool trapping, int row, int column, int position) {
  Runtime& rt = Runtime::current();
  rt.video.move_cursor(row, column);
  int c = read_key();
  rt.input.text[position] = static_cast<char>(c);
  FieldKey key;
  if (trapping) {
    int r = trap_key(c);
    if (r < 0) {
      key.trap = r;
      return key;
    }
  } else if (c == 0) {
    read_key();
  }
  // An extended key that was not trapped, and codes from 128 up, are refused by every field.
  key.code = c == 0 || c >= 128 ? kRefused : c;
  return key;
}

bool listening() { return Runtime::current().machine.listening(); }

void tell_field(const std::string& what) {
  Runtime::current().machine.tell(pc::NoticeKind::Field, what);
}

void tell_echo(int c) {
  if (listening())
    Runtime::current().machine.tell(pc::NoticeKind::Echo, std::string(1, static_cast<char>(c)));
}

void tell_erase(int c) {
  if (listening())
    Runtime::current().machine.tell(pc::NoticeKind::Erase, std::string(1, static_cast<char>(c)));
}

int16_t buffer_value() {
  int32_t value = 0;
  const char* text = Runtime::current().input.text;
  for (int i = 0; i < 80 && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = static_cast<int32_t>(static_cast<uint32_t>(value) * 10u + (text[i] - '0'));
  }
  return static_cast<int16_t>(value);
}

}  // namespace course::input
