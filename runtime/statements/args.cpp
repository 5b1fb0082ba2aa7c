// The statement argument list: storing and splitting an argument text, and reading its fields.
#include <cstring>

#include "runtime/runtime.h"

namespace course {

bool is_variable_name(const char* field) {
  if (!field) return false;
  auto first = static_cast<unsigned char>(field[0]);
  return first > '9' && first < 128;
}

int32_t decimal_value(const char* text) {
  if (!text) return 0;
  while (*text == ' ' || *text == '\t') ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  uint32_t value = 0;
  for (; *text >= '0' && *text <= '9'; ++text)
    value = value * 10u + static_cast<uint32_t>(*text - '0');
  return static_cast<int32_t>(negative ? 0u - value : value);
}

void setargs(const char* text) {
  StatementArgs& args = Runtime::current().args;
  std::size_t length = text ? strnlen(text, kMaxArgText) : 0;
  std::memmove(args.text, text ? text : "", length);
  args.text[length] = 0;
  for (auto& start : args.start) start = -1;
  if (length == 0) return;
  args.start[0] = 0;
  bool quoted = false;
  int fields = 1;
  for (std::size_t i = 0; i < length; ++i) {
    if (args.text[i] == '"') {
      quoted = !quoted;
    } else if (args.text[i] == ',' && !quoted && fields < kMaxFields) {
      args.text[i] = 0;
      args.start[fields++] = static_cast<int16_t>(i + 1);
    }
  }
}

int32_t getnum(int k) {
  const char* field = Runtime::current().args.field(k);
  if (!field) return 0;
  if (is_variable_name(field)) return number_value(lookup(field));
  return decimal_value(field);
}

std::string_view field_text(int k) {
  const char* field = Runtime::current().args.field(k);
  if (!field) return {};
  if (field[0] == '"') {
    std::size_t length = std::strlen(field);
    return std::string_view(field + 1, length >= 2 ? length - 2 : 0);
  }
  int entry = lookup(field);
  const char* text = string_text(entry);
  if (!text) return {};
  return std::string_view(text, strnlen(text, static_cast<std::size_t>(symbol_at(entry)->maximum)));
}

void getstr(int k, char* destination, std::size_t size) {
  if (!destination || size == 0) return;
  std::string_view text = field_text(k);
  std::size_t length = text.size() < size ? text.size() : size - 1;
  if (length > 0) std::memcpy(destination, text.data(), length);
  destination[length] = 0;
}

}  // namespace course
