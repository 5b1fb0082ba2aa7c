// String statements: SETSTR, SUBSTR, LENGTH, NUMSTR and STRNUM. Every write stays within the
// target's own storage (its maximum length plus the terminating zero).
#include <algorithm>
#include <cstring>
#include <string>

#include "runtime/runtime.h"

namespace course {

namespace {

// Sets a string variable's text; the text is already known to fit.
void store_text(Runtime& rt, int entry, std::string_view text) {
  char* storage = string_text(rt, entry);
  if (!storage) return;
  std::size_t length = std::min<std::size_t>(text.size(), symbol_at(rt, entry)->maximum);
  if (length > 0) std::memmove(storage, text.data(), length);
  storage[length] = 0;
}

// The target's name as the statement writes it, for its error messages.
const char* target_name(Runtime& rt, int target_field) {
  const char* field = rt.args.field(target_field);
  return field ? field : "";
}

// Copies a short text with a few moves, not a library call: content texts are a few characters.
inline void copy_text(char* destination, const char* source, std::size_t length) {
  if (length >= 16) {
    std::memcpy(destination, source, length);
  } else if (length >= 8) {
    std::memcpy(destination, source, 8);
    std::memcpy(destination + length - 8, source + length - 8, 8);
  } else if (length >= 4) {
    std::memcpy(destination, source, 4);
    std::memcpy(destination + length - 4, source + length - 4, 4);
  } else if (length >= 2) {
    std::memcpy(destination, source, 2);
    std::memcpy(destination + length - 2, source + length - 2, 2);
  } else if (length == 1) {
    destination[0] = source[0];
  }
}

}  // namespace

// The sources are gathered before the target is written, so a source that is the target itself
// gives its old text. Without a string target the sources are still read, for their reports.
int SETSTR(Runtime& rt) {
  namespace field = fields::SETSTR;
  const StatementArgs& args = rt.args;
  int target = lookup_field(rt, field::target);
  const Symbol* symbol = symbol_at(rt, target);
  char* storage = string_storage(rt.symbols, symbol);
  const auto maximum = storage ? static_cast<std::size_t>(symbol->maximum) : 0;
  char short_text[128];
  char* built = short_text;
  if (maximum >= sizeof short_text) {
    rt.scratch.resize(maximum);
    built = rt.scratch.data();
  }
  std::size_t used = 0;
  for (int k = field::group::kFirst; k < args.count; ++k) {
    std::string_view source = field_text(rt, k);
    if (!storage) continue;
    if (used + source.size() > maximum) {
      message(rt, "\nSETSTR ERROR, Exceeds maximum length, %s", target_name(rt, field::target));
      break;
    }
    copy_text(built + used, source.data(), source.size());
    used += source.size();
  }
  if (!storage) return 0;
  copy_text(storage, built, used);
  storage[used] = 0;
  return 0;
}

int SUBSTR(Runtime& rt) {
  namespace field = fields::SUBSTR;
  int target = lookup_field(rt, field::target);
  int source = lookup_field(rt, field::source);
  int first = static_cast<int16_t>(getnum(rt, field::first)) - 1;
  int last = static_cast<int16_t>(getnum(rt, field::last));
  if (last < first + 1) {
    message(rt, "\nSUBSTR ERROR, End position < Start position, %s",
            target_name(rt, field::target));
    return 0;
  }
  const Symbol* symbol = string_text(rt, target) ? symbol_at(rt, target) : nullptr;
  if (!symbol) return 0;
  if (last - first > symbol->maximum) {
    message(rt, "\nSUBSTR ERROR, Exceeds maximum length, %s", target_name(rt, field::target));
    return 0;
  }
  std::string_view text = variable_text(rt, source);
  std::size_t from = static_cast<std::size_t>(std::max(first, 0));
  std::size_t to = std::min(static_cast<std::size_t>(std::max(last, 0)), text.size());
  store_text(rt, target, from < to ? std::string(text.substr(from, to - from)) : std::string());
  return 0;
}

int LENGTH(Runtime& rt) {
  namespace field = fields::LENGTH;
  int target = lookup_field(rt, field::target);
  int source = lookup_field(rt, field::source);
  int length = static_cast<int>(variable_text(rt, source).size());
  const Symbol* symbol = symbol_at(rt, target);
  if (!symbol) return 0;
  if (length < symbol->minimum || length > symbol->maximum) {
    message(rt, "LENGTH ERROR, illegal value, %s=%d\n", target_name(rt, field::target), length);
    return 0;
  }
  store_number(rt, target, length);
  return 0;
}

// The digits of the magnitude from the lowest up, then reversed; a target too short for them
// keeps as many characters as it holds.
int NUMSTR(Runtime& rt) {
  int target = lookup_field(rt, fields::NUMSTR::target);
  int32_t value = number_value(rt, lookup_field(rt, fields::NUMSTR::source));
  uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  char digits[12];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) digits[n++] = '-';
  std::reverse(digits, digits + n);
  store_text(rt, target, std::string_view(digits, n));
  return 0;
}

int STRNUM(Runtime& rt) {
  int target = lookup_field(rt, fields::STRNUM::target);
  std::string text(variable_text(rt, lookup_field(rt, fields::STRNUM::source)));
  store_number(rt, target, decimal_value(text.c_str()));
  return 0;
}

}  // namespace course
