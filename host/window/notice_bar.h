// The host's notices on the picture itself: a full-screen window has no title to show them in,
// so the quit question, a saved screenshot or the magnification stand in a bar across the
// bottom text row, dark characters on light grey as the terminal's bottom row shows them.
#pragma once

#include <string_view>

#include "libs/render/render.h"

namespace host {

// Draws `text` (ASCII; any other byte shows as '?') in a bar over the bottom 8 dot rows of
// `picture`, in the adapter's font, one character per 8 dots across. A text longer than the bar
// keeps its end (a file name), after "...". An empty text draws nothing.
void draw_notice_bar(render::Image& picture, std::string_view text);

}  // namespace host
