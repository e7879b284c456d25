#pragma once

#include <cstdint>

namespace quinzelot {

// put_block's action codes, the 16-bit values it is given: how a stored pixel b combines with the
// screen pixel s.
enum BlockAction : std::int16_t {
    kBlockOr = 0,           // s or b
    kBlockAnd = 1,          // s and b
    kBlockInverse = 2,      // 15 - b
    kBlockReplace = 3,      // b
    kBlockExclusiveOr = 4,  // s xor b
};

// draw_line's box selector: the line itself, or the rectangle its two points span.
enum LineBox : std::int16_t {
    kLineOnly = 0,
    kBoxOutline = 1,
    kBoxFilled = 2,
};

// draw_line's style is a 16-bit pattern, one bit per pixel in turn; this one draws every pixel.
inline constexpr std::int16_t kSolidLine = -1;

}  // namespace quinzelot
