/*
 * Converts course texts between UTF-8 and code page 437 through cp437_utf8, cuts argument texts
 * into fields and writes bytes as C++ literals. The splitting rules live in field_spans, which
 * yields offsets and lengths; split_fields only copies out those spans.
 */
#include "compiler/text.h"

#include <algorithm>
#include <cstdio>

#include "libs/cp437_utf8/cp437_utf8.h"
#include "runtime/statement_table.h"

namespace coursec {

bool utf8_to_cp437(std::string_view utf8, std::string& bytes, std::string& error,
                   std::size_t* error_at) {
  cp437_utf8::Cp437Failure failure;
  if (cp437_utf8::utf8_to_cp437(utf8, bytes, failure)) return true;
  if (error_at) *error_at = failure.character_index;
  error = failure.kind == cp437_utf8::Cp437Failure::Kind::Malformed
              ? "invalid UTF-8 in the text"
              : "character " + cp437_utf8::code_point_name(failure.character) +
                    " has no code page 437 byte";
  return false;
}

std::string cp437_to_utf8(std::string_view bytes) { return cp437_utf8::cp437_to_utf8(bytes); }

std::string_view kept_argument_text(std::string_view text) {
  // Without a zero byte find gives npos, and substr then keeps the whole text.
  text = text.substr(0, text.find('\0'));
  return text.substr(0, std::min<std::size_t>(text.size(), course::kMaxArgText));
}

std::vector<FieldSpan> field_spans(std::string_view text, std::size_t most_fields) {
  std::vector<FieldSpan> fields;
  if (text.empty()) return fields;
  fields.push_back({0, 0});
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Quotes stay in their field, and an unclosed one hides every later comma.
    if (text[i] == '"') quoted = !quoted;
    // `a,"b,c",d` gives {0,1}, {2,5}, {8,1}; with most_fields 2 the last is {2,7}, its comma
    // counted as text.
    if (text[i] == ',' && !quoted && fields.size() < most_fields) {
      // After a trailing comma this span stays empty at offset text.size(), which substr still
      // accepts.
      fields.push_back({i + 1, 0});
    } else {
      ++fields.back().length;
    }
  }
  return fields;
}

std::vector<std::string> split_fields(std::string_view text, std::size_t most_fields) {
  std::vector<std::string> fields;
  for (const FieldSpan& span : field_spans(text, most_fields))
    fields.emplace_back(text.substr(span.offset, span.length));
  return fields;
}

std::string cpp_string_literal(std::string_view bytes) {
  std::string literal = "\"";
  for (char c : bytes) {
    // Where char is signed, bytes from 0x80 up would be negative and print as far more than three
    // octal digits.
    auto byte = static_cast<unsigned char>(c);
    if (byte == '"' || byte == '\\') {
      literal += '\\';
      literal += c;
    } else if (byte >= 0x20 && byte < 0x7F) {
      literal += c;
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\%03o", byte);
      literal += escape;
    }
  }
  literal += '"';
  return literal;
}

}  // namespace coursec
