// The plain-lines front-end (--frontend=lines), for braille displays and terminal screen
// readers: at every wait for a key, the screen's new text as plain lines on standard output;
// keys typed as lines on standard input (a terminal or a pipe).
#pragma once

#include <memory>

#include "host/frontend.h"

namespace host {

std::unique_ptr<Frontend> make_lines_frontend();

// The host was started with standard output closed (its number is held by /dev/null since): the
// lines cannot be written anywhere.
void note_standard_output_closed();

}  // namespace host
