#include "compiler/text.h"

#include <algorithm>
#include <cstdio>

#include "pc/pc.h"
#include "runtime/statement_table.h"

namespace coursec {
namespace {

std::string code_point_name(char32_t ch) {
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(ch));
  return name;
}

// Decodes one UTF-8 sequence at `at`; returns its length, or 0 when it is malformed.
std::size_t decode_utf8(std::string_view text, std::size_t at, char32_t& ch) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(at);
  std::size_t length;
  char32_t minimum;
  if (lead < 0x80) {
    ch = lead;
    return 1;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2, ch = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, ch = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, ch = lead & 0x07, minimum = 0x10000;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    ch = (ch << 6) | (byte(at + i) & 0x3F);
  }
  if (ch < minimum || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return 0;
  return length;
}

}  // namespace

bool utf8_to_cp437(std::string_view utf8, std::string& bytes, std::string& error,
                   std::size_t* error_at) {
  bytes.clear();
  for (std::size_t at = 0; at < utf8.size();) {
    char32_t ch;
    std::size_t length = decode_utf8(utf8, at, ch);
    if (error_at) *error_at = bytes.size();
    if (length == 0) {
      error = "invalid UTF-8 in the text";
      return false;
    }
    at += length;
    int code = ch == 0 ? -1 : pc::unicode_to_cp437(ch);
    if (code <= 0 || code > 255) {
      error = "character " + code_point_name(ch) + " has no code page 437 byte";
      return false;
    }
    bytes += static_cast<char>(code);
  }
  return true;
}

std::string cp437_to_utf8(std::string_view bytes) {
  std::string text;
  for (char c : bytes) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      text += c;
    } else {
      pc::append_utf8(text, pc::cp437_to_unicode(byte));
    }
  }
  return text;
}

std::string_view kept_argument_text(std::string_view text) {
  text = text.substr(0, text.find('\0'));
  return text.substr(0, std::min<std::size_t>(text.size(), course::kMaxArgText));
}

std::vector<FieldSpan> field_spans(std::string_view text, std::size_t most_fields) {
  std::vector<FieldSpan> fields;
  if (text.empty()) return fields;
  fields.push_back({0, 0});
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '"') quoted = !quoted;
    if (text[i] == ',' && !quoted && fields.size() < most_fields) {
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
