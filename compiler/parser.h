// Reading course sources into a Program.
#pragma once

#include <string_view>

#include "compiler/program.h"

namespace coursec {

// Reads the source `text` of Program::files[file] and appends its routines. The first file must
// begin with the program line. Syntax errors go to `errors`; reading goes on after each.
void parse_source(Program& program, int file, std::string_view text, Diagnostics& errors);

// True for names of labels and routines: a letter, then letters, digits or underscores.
bool is_content_name(std::string_view name);

}  // namespace coursec
