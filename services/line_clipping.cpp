#include "services/line_clipping.h"

#include <cstdint>

#include "platform/seam/display.h"

namespace quinzelot {
namespace {

enum Outside : unsigned { kLeft = 1, kRight = 2, kAbove = 4, kBelow = 8 };

// Coordinates are carried in 64 bits: the intersection products of two 16-bit spans need 33.
struct WidePoint {
    std::int64_t x;
    std::int64_t y;
};

unsigned outside_code(WidePoint p) {
    unsigned code = 0;
    if (p.x < 0) {
        code |= kLeft;
    } else if (p.x > kPixelWidth - 1) {
        code |= kRight;
    }
    if (p.y < 0) {
        code |= kAbove;
    } else if (p.y > kPixelHeight - 1) {
        code |= kBelow;
    }
    return code;
}

// numerator / denominator rounded to the nearest integer, halves away from zero.
std::int64_t divide_rounding_halves_away(std::int64_t numerator, std::int64_t denominator) {
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    if (numerator >= 0) {
        return (2 * numerator + denominator) / (2 * denominator);
    }
    return -((-2 * numerator + denominator) / (2 * denominator));
}

// The point where the line through `a` and `b` crosses the column x = c (a.x != b.x).
WidePoint on_column(WidePoint a, WidePoint b, std::int64_t c) {
    const std::int64_t run = b.x - a.x;
    return {c, divide_rounding_halves_away(a.y * run + (b.y - a.y) * (c - a.x), run)};
}

// The point where the line through `a` and `b` crosses the row y = c (a.y != b.y).
WidePoint on_row(WidePoint a, WidePoint b, std::int64_t c) {
    const std::int64_t rise = b.y - a.y;
    return {divide_rounding_halves_away(a.x * rise + (b.x - a.x) * (c - a.y), rise), c};
}

// Moves `moving` along the line onto the first edge its code violates, left and right first.
WidePoint onto_edge(WidePoint moving, WidePoint other, unsigned code) {
    if (code & kLeft) {
        return on_column(moving, other, 0);
    }
    if (code & kRight) {
        return on_column(moving, other, kPixelWidth - 1);
    }
    if (code & kAbove) {
        return on_row(moving, other, 0);
    }
    return on_row(moving, other, kPixelHeight - 1);
}

Point narrow(WidePoint p) {
    return {static_cast<std::int16_t>(p.x), static_cast<std::int16_t>(p.y)};
}

}  // namespace

std::optional<Segment> clip_to_screen(Point from, Point to) {
    WidePoint a{from.x, from.y};
    WidePoint b{to.x, to.y};
    // Each move puts an endpoint exactly on an edge, between the two current endpoints, so no
    // edge bit comes back and the loop ends after at most four moves per endpoint.
    for (;;) {
        const unsigned code_a = outside_code(a);
        const unsigned code_b = outside_code(b);
        if ((code_a | code_b) == 0) {
            return Segment{narrow(a), narrow(b)};
        }
        if ((code_a & code_b) != 0) {
            return std::nullopt;
        }
        if (code_a != 0) {
            a = onto_edge(a, b, code_a);
        } else {
            b = onto_edge(b, a, code_b);
        }
    }
}

}  // namespace quinzelot
