// The UTF-8 of frame and configuration sources in code page 437, errors said as framec says them.
#include "libs/frame_source/cp437_text.h"

#include "libs/cp437_utf8/cp437_utf8.h"

namespace authoring {

// On failure `out` keeps the bytes converted before the fault.
bool utf8_to_cp437(std::string_view text, std::string& out, std::string& error) {
  cp437_utf8::Cp437Failure failure;
  if (cp437_utf8::utf8_to_cp437(text, out, failure)) return true;
  error = failure.kind == cp437_utf8::Cp437Failure::Kind::Malformed
              ? "malformed UTF-8"
              : "character " + cp437_utf8::code_point_name(failure.character) +
                    " has no code page 437 byte";
  return false;
}

bool character_value(std::string_view text, char& out, std::string& error) {
  std::string bytes;
  if (!utf8_to_cp437(text, bytes, error)) return false;
  if (bytes.empty()) {
    out = ' ';
    return true;
  }
  // Counted after conversion, so a character of several UTF-8 bytes is still one. "7" is the
  // character 7, not the code.
  if (bytes.size() == 1) {
    out = bytes[0];
    return true;
  }
  int code = 0;
  for (char c : bytes) {
    // Testing `code` before each further digit holds it to 2559 at most, so a long row of digits
    // can't overflow. The last digit is judged after the loop: "300" gets through here and is
    // refused there.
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
