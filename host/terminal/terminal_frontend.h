// The terminal front-end: the CGA screen drawn with curses in the terminal the host runs in.
// Text modes cell for cell in the 16 colours (bright backgrounds included), code page 437 as
// Unicode and the cursor; graphics modes in sixels or the kitty protocol when the terminal says
// it has them, else as a mosaic of symbols with the text on whole cells as characters.
// Ctrl+Q or Ctrl+C asks to quit. The terminal is restored on every way out.
// It is a module of its own (pchost-terminal.so, with ncurses and libchafa), which the host loads
// only when it draws in a terminal: make_frontend() in host/frontend.h is how the host gets it.
#pragma once

#include <memory>
#include <string>

#include "host/frontend.h"
#include "host/settings.h"

namespace host {

// Whether TERM names a terminal with capabilities (set, and not "dumb"): one without any gets
// plain lines, and is sent no queries.
bool terminal_has_capabilities();
// Whether standard output is a terminal the front-end can draw on (with capabilities).
bool terminal_available();

// Puts the terminal the front-end took back as it was, at once and without waiting for it to
// read (async-signal-safe; nothing when no terminal was taken). These three are the host's own
// (host/frontend.cpp): asking them loads no module.
void restore_terminal_at_once();

// nullptr with `error` set when the terminal cannot be used.
std::unique_ptr<Frontend> make_terminal_frontend(const Settings& settings, std::string& error);

}  // namespace host
