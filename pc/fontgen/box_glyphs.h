// Box-drawing, block and shade characters of code page 437 drawn by rule, for console fonts
// that lack them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace fontgen {

using Glyph = std::array<uint8_t, 8>;  // 8 rows, bit 7 the leftmost dot

// The shape of `code` when it is one of 176-178 or 179-223, else nothing. Lines follow the
// adapter font's own: a single horizontal line on row 4, a single vertical line on columns 3-4;
// double lines on rows 2 and 4, and on columns 2-3 and 5-6.
std::optional<Glyph> ruled_glyph(uint8_t code);

}  // namespace fontgen
