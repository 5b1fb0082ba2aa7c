// The statement argument list: storing and splitting an argument text, and reading its fields.
#include <algorithm>
#include <cstring>

#include "runtime/runtime.h"

namespace course {

namespace {

// Splits `text` (at most kMaxArgText bytes, copied to `into`) at commas outside double quotes
// into at most kMaxFields fields, with each field's number; returns their number.
int split(const char* text, std::size_t length, char* into, int16_t* start, int32_t* number) {
  // The text may overlap the buffer, as when setargs is handed args.own_text itself, so this has
  // to be memmove.
  std::memmove(into, text, length);
  into[length] = 0;
  if (length == 0) return 0;
  start[0] = 0;
  bool quoted = false;
  int fields = 1;
  for (std::size_t i = 0; i < length; ++i) {
    if (into[i] == '"') {
      quoted = !quoted;
    } else if (into[i] == ',' && !quoted && fields < kMaxFields) {
      // The comma becomes the field's terminating zero: `A,"B,C",5` gives the starts 0, 2 and 8.
      // Once kMaxFields is reached, later commas stay inside the last field.
      into[i] = 0;
      start[fields++] = static_cast<int16_t>(i + 1);
    }
  }
  // Converted only after the loop, when every field already ends in its own zero.
  for (int k = 0; k < fields; ++k) number[k] = decimal_value(into + start[k]);
  return fields;
}

}  // namespace

// Null counts as an empty text, and a longer one is cut at kMaxArgText. The fields live in the
// runtime's own arrays, so the next call overwrites them.
void setargs(Runtime& rt, const char* text) {
  StatementArgs& args = rt.args;
  std::size_t length = text ? strnlen(text, kMaxArgText) : 0;
  args.count = split(text ? text : "", length, args.own_text, args.own_start, args.own_number);
  args.length = static_cast<int>(length);
  args.text = args.own_text;
  args.start = args.own_start;
  args.number = args.own_number;
  // Without bindings, lookup_field_searched has nothing to remember a group in and searches by
  // name each time.
  args.bindings = nullptr;
  args.file = nullptr;
  args.line = 0;
}

SplitText::SplitText(std::string_view text)
    : text_(std::make_unique<char[]>(kMaxArgText + 1)),
      start_(std::make_unique<int16_t[]>(kMaxFields)),
      number_(std::make_unique<int32_t[]>(kMaxFields)),
      bindings_(std::make_unique<NameBinding[]>(kMaxFields)) {
  std::size_t length = std::min<std::size_t>(text.size(), kMaxArgText);
  // The view may hold a zero byte before its end; the text stops there.
  length = strnlen(text.data(), length);
  int count = split(text.data(), length, text_.get(), start_.get(), number_.get());
  // These pointers lead into the object's own arrays, so they must not outlive it.
  args_ = {text_.get(),
           start_.get(),
           number_.get(),
           static_cast<int16_t>(count),
           static_cast<int16_t>(length),
           bindings_.get(),
           nullptr,
           0};
}

int32_t getnum(const Runtime& rt, int k) {
  const StatementArgs& args = rt.args;
  const char* field = args.field(k);
  if (!field) return 0;
  if (is_variable_name(field)) return number_value(rt, lookup_field(rt, k));
  // Not a variable, so the value split computed is used.
  return args.number[k];
}

void getstr(const Runtime& rt, int k, char* destination, std::size_t size) {
  if (!destination || size == 0) return;
  std::string_view text = field_text(rt, k);
  // Leaves room for the zero: "ABCDE" into 4 bytes gives "ABC".
  std::size_t length = text.size() < size ? text.size() : size - 1;
  if (length > 0) std::memcpy(destination, text.data(), length);
  destination[length] = 0;
}

}  // namespace course
