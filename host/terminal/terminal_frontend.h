// The terminal front-end: the CGA screen drawn with curses in the terminal the host runs in.
// Text modes cell for cell in the 16 colours (bright backgrounds included), code page 437 as
// Unicode and the cursor; graphics modes in sixels or the kitty protocol when the terminal says
// it has them, else as a mosaic of symbols with the text on whole cells as characters.
// Ctrl+Q or Ctrl+C asks to quit. The terminal is restored on every way out.
#pragma once

#include <memory>
#include <string>

#include "host/frontend.h"
#include "host/settings.h"

namespace host {

// Whether standard output is a terminal the front-end can draw on (a TERM that is not "dumb").
bool terminal_available();

// nullptr with `error` set when the terminal cannot be used.
std::unique_ptr<Frontend> make_terminal_frontend(const Settings& settings, std::string& error);

}  // namespace host
