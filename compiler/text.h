// Texts of course sources: UTF-8 into the PC's code page 437 bytes, argument fields split as the
// runtime splits them, and bytes written as C++ string literals.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace coursec {

// The code page 437 bytes of a UTF-8 text. On failure returns false and sets `error` to a message
// naming the offending character and `error_at` (when given) to the character's index in `utf8`
// counted in characters.
bool utf8_to_cp437(std::string_view utf8, std::string& bytes, std::string& error,
                   std::size_t* error_at = nullptr);

// Where one field of an argument text lies in it.
struct FieldSpan {
  std::size_t offset;
  std::size_t length;
};

// The fields of an argument text, split at commas outside double quotes (as `setargs` does). An
// empty text has no fields.
std::vector<FieldSpan> field_spans(std::string_view text);
std::vector<std::string> split_fields(std::string_view text);

// `bytes` as a C++ string literal, quotes included; every byte outside printable ASCII is a
// three-digit octal escape, so no following character can extend it.
std::string cpp_string_literal(std::string_view bytes);

}  // namespace coursec
