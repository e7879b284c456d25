#pragma once

#include <optional>

#include "services/screen_state.h"

namespace quinzelot {

// A line between two points, both on the screen once clipped.
struct Segment {
    Point from;
    Point to;
    friend bool operator==(const Segment&, const Segment&) = default;
};

// The part of the line from `from` to `to` that lies on the screen, its moved endpoints rounded
// to the nearest pixel (halves away from zero); nothing when the line misses the screen.
std::optional<Segment> clip_to_screen(Point from, Point to);

}  // namespace quinzelot
