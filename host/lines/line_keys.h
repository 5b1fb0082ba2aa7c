// Keys typed as lines of text, as the lines front-end reads them from a terminal or a pipe.
#pragma once

#include <string>
#include <string_view>

namespace host {

// The PC's bytes for one line the user typed (UTF-8, without its line feed): each character as
// its code page 437 byte, a key named in braces ({F4}, {UP}, {ENTER}, ... as kLineKeysHelp lists)
// or a terminal's escape sequence for a function, arrow or editing key as that key, then ENTER,
// except after a line that ends in a named key or in "{}".
std::string pc_keys_for_line(std::string_view line);

// How to type keys in the lines front-end (for --help).
extern const char* const kLineKeysHelp;

}  // namespace host
