#pragma once

#include <cstdint>

#include "platform/seam/display.h"
#include "services/line_clipping.h"

namespace quinzelot {

// The style pattern of every pixel position, one bit per pixel, shared by consecutive lines.
struct LineStyle {
    std::uint16_t pattern = 0xFFFF;
};

// Draws a line whose endpoints are on the screen. A solid horizontal line is one run; any other
// is stepped from its left end, each pixel drawn only where the style pattern allows it.
void draw_on_screen_line(Display& display, Segment line, std::uint8_t colour, LineStyle& style);

}  // namespace quinzelot
