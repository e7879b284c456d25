#pragma once

#include <cstdint>

#include "platform/seam/display.h"
#include "services/screen_state.h"

namespace quinzelot {

// The vertical distance that matches the horizontal distance `d` >= 0 in the pixel screen's
// aspect of 213/256, rounded to the nearest row with halves upward.
constexpr int vertical_distance(int d) {
    return (213 * d + 128) >> 8;
}

// Sets the on-screen pixels of the outline of a circle of horizontal radius `radius`
// (0..32767) around `centre`, squeezed vertically to the screen's aspect, to `colour`.
void draw_circle_outline(Display& display, Point centre, int radius, std::uint8_t colour);

}  // namespace quinzelot
