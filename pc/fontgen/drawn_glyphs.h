// Code page 437 shapes drawn by hand for characters the console font lacks.
#pragma once

#include <cstdint>

namespace fontgen {

// The 8 rows of a hand-drawn shape for `code`, or nullptr when none is drawn.
const uint8_t* drawn_glyph(uint8_t code);

}  // namespace fontgen
