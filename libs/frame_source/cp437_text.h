// UTF-8 text of an author's source turned into the PC's code page 437 bytes.
#pragma once

#include <string>
#include <string_view>

namespace authoring {

// Converts `text`; on a malformed sequence or a character without a code page 437 byte returns
// false and describes it in `error`.
bool utf8_to_cp437(std::string_view text, std::string& out, std::string& error);

// A one-character setting: exactly one character stands for itself; two or more characters are
// its decimal code, 0 to 255 ("07" for the character 7); an empty value is a blank.
bool character_value(std::string_view text, char& out, std::string& error);

}  // namespace authoring
