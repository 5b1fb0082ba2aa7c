// The window front-end: the CGA screen in an SDL window, the keyboard as a US PC keyboard, the
// speaker through SDL audio. Ctrl+Q asks to quit, Alt+Enter toggles full screen, Alt+S saves
// screenshots.
#pragma once

#include <memory>
#include <string>

#include "host/frontend.h"
#include "host/settings.h"

namespace host {

// Whether a window can be opened here (a display is reachable).
bool window_display_available();

// nullptr with `error` set when no window can be opened.
std::unique_ptr<Frontend> make_window_frontend(const Settings& settings, std::string& error);

}  // namespace host
