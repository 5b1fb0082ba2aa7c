// The fonts the course's programs draw text with beside the adapter's own, shared by the runtime
// that draws with them and the host that reads text back from the dots.
#pragma once

#include <cstdint>

namespace fonts {

// GRTEXT's small 3 by 8 font: per character code 0..127, 24 dots row by row from the top, left to
// right; 1 is lit.
using SmallFont = uint8_t[128][24];
extern const SmallFont kSmallFont;

}  // namespace fonts
