// Reading UTF-8 one code point at a time: screen rows as the host writes them, typed lines.
#pragma once

#include <cstddef>
#include <string_view>

namespace host {

// The code point of the UTF-8 sequence at `at` and its length in bytes (a stray or cut byte is
// one byte long and U+FFFD, the replacement character).
inline char32_t next_code_point(std::string_view text, std::size_t at, std::size_t& length) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char first = byte(at);
  length = first < 0xC0 ? 1 : first < 0xE0 ? 2 : first < 0xF0 ? 3 : 4;
  if (at + length > text.size()) length = 1;
  if (length == 1) return first < 0x80 ? first : U'\uFFFD';
  char32_t ch = first & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) ch = ch << 6 | (byte(at + i) & 0x3F);
  return ch;
}

}  // namespace host
