#pragma once

#include <cstdint>

#include "platform/seam/display.h"

namespace quinzelot {

// A point of the pixel screen: x to the right 0..319, y downward 0..199.
struct Point {
    std::int16_t x = 0;
    std::int16_t y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

// Everything the screen services share: the display the platform shows, the text cursor and
// colours that text output keeps, and the graphics cursor (the last referenced point) that the
// drawing services keep and a mode switch or clear resets.
struct ScreenState {
    static constexpr Point kScreenCentre{160, 100};

    Display display;
    int cursor_row = 1;     // 1..rows
    int cursor_column = 1;  // 1..columns + 1; columns + 1 is the pending-wrap state
    std::uint8_t foreground = 7;
    std::uint8_t background = 0;
    Point graphics_cursor = kScreenCentre;
};

}  // namespace quinzelot
