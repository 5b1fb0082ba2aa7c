// Decoding UTF-8 and mapping each character to its code page 437 byte.
#include "libs/frame_source/cp437_text.h"

#include <cstdio>

#include "pc/pc.h"

namespace authoring {

namespace {

// One UTF-8 sequence from `text` at `i`; false when malformed.
bool decode(std::string_view text, std::size_t& i, char32_t& ch) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  const int extra = lead < 0x80             ? 0
                    : (lead & 0xE0) == 0xC0 ? 1
                    : (lead & 0xF0) == 0xE0 ? 2
                    : (lead & 0xF8) == 0xF0 ? 3
                                            : -1;
  if (extra < 0 || i + extra >= text.size() + (extra == 0)) return false;
  ch = extra == 0 ? lead : lead & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    const unsigned char next = byte(i + k);
    if ((next & 0xC0) != 0x80) return false;
    ch = (ch << 6) | (next & 0x3F);
  }
  i += extra + 1;
  return true;
}

}  // namespace

bool utf8_to_cp437(std::string_view text, std::string& out, std::string& error) {
  out.clear();
  for (std::size_t i = 0; i < text.size();) {
    char32_t ch = 0;
    if (!decode(text, i, ch)) {
      error = "malformed UTF-8";
      return false;
    }
    // A zero byte would end the text early wherever the course shows or stores it.
    int code = ch == 0 ? -1 : pc::unicode_to_cp437(ch);
    if (code < 0) {
      char name[32];
      std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(ch));
      error = std::string("character ") + name + " has no code page 437 byte";
      return false;
    }
    out += static_cast<char>(code);
  }
  return true;
}

bool character_value(std::string_view text, char& out, std::string& error) {
  std::string bytes;
  if (!utf8_to_cp437(text, bytes, error)) return false;
  if (bytes.empty()) {
    out = ' ';
    return true;
  }
  if (bytes.size() == 1) {
    out = bytes[0];
    return true;
  }
  int code = 0;
  for (char c : bytes) {
    if (c < '0' || c > '9' || code > 255) {
      error = "\"" + std::string(text) + "\" is neither one character nor a code 0 to 255";
      return false;
    }
    code = code * 10 + (c - '0');
  }
  if (code > 255) {
    error = "\"" + std::string(text) + "\" is neither one character nor a code 0 to 255";
    return false;
  }
  out = static_cast<char>(code);
  return true;
}

}  // namespace authoring
