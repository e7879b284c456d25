#pragma once

#include <array>
#include <cstdint>

namespace quinzelot {

// One glyph of the PC's 8 x 8 character set: eight rows, top first; bit 7 is the leftmost pixel.
using Glyph = std::array<std::uint8_t, 8>;

// The 256 glyphs of code page 437 in the PC's 8 x 8 character set.
const std::array<Glyph, 256>& font8x8();

}  // namespace quinzelot
