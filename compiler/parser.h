// Reading course sources into a Program.
#pragma once

#include <string_view>

#include "compiler/program.h"

namespace coursec {

// Reads the source `text` of Program::files[file] and appends its routines. The first file must
// begin with the program line. Syntax errors go to `errors`; reading goes on after each.
void parse_source(Program& program, int file, std::string_view text, Diagnostics& errors);

// The line of the first sign that `text` is not a course source (a NUL byte, or more than a few
// control bytes in its first lines), or 0 when it is text.
int binary_line(std::string_view text);

// True for names of labels and routines: a letter, then letters, digits or underscores.
bool is_content_name(std::string_view name);

}  // namespace coursec
