// Texts of course sources: UTF-8 into the PC's code page 437 bytes, argument fields split as the
// runtime splits them, and bytes written as C++ string literals.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace coursec {

// The code page 437 bytes of a UTF-8 text. On failure returns false and sets `error` to a message
// naming the offending character and `error_at` (when given) to the character's index in `utf8`
// counted in characters.
bool utf8_to_cp437(std::string_view utf8, std::string& bytes, std::string& error,
                   std::size_t* error_at = nullptr);

// The UTF-8 text of code page 437 bytes.
std::string cp437_to_utf8(std::string_view bytes);

// Where one field of an argument text lies in it.
struct FieldSpan {
  std::size_t offset;
  std::size_t length;
};

// The part of an argument text that `setargs` keeps: up to a zero byte, at most kMaxArgText
// characters.
std::string_view kept_argument_text(std::string_view text);

// The fields of an argument text, split at commas outside double quotes (as `setargs` does, which
// makes at most kMaxFields: the last then runs on to the end). An empty text has no fields.
std::vector<FieldSpan> field_spans(std::string_view text, std::size_t most_fields = SIZE_MAX);
std::vector<std::string> split_fields(std::string_view text, std::size_t most_fields = SIZE_MAX);

// `bytes` as a C++ string literal, quotes included; every byte outside printable ASCII is a
// three-digit octal escape, so no following character can extend it.
std::string cpp_string_literal(std::string_view bytes);

}  // namespace coursec
