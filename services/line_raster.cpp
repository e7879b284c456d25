/*
 * Draws a line into the display, either as one filled row run or pixel by pixel with an integer
 * error term. The stepped path rotates the caller's pattern once per position, drawn or not, so
 * the next line given the same LineStyle carries the pattern on.
 */
#include "services/line_raster.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "services/drawing_codes.h"

namespace quinzelot {
namespace {

void draw_row_run(Display& display, int y, int x_a, int x_b, std::uint8_t colour) {
    const auto [left, right] = std::minmax(x_a, x_b);
    const std::span<std::uint8_t> span = display.pixels_for_writing(y, left, right + 1);
    std::fill(span.begin(), span.end(), colour);
}

// Rotates the pattern left by one; the bit that came round says whether to draw.
bool next_style_bit(LineStyle& style) {
    const bool top_bit = (style.pattern & 0x8000) != 0;
    style.pattern = static_cast<std::uint16_t>((style.pattern << 1) | (top_bit ? 1 : 0));
    return top_bit;
}

void step_line(Display& display, Segment line, std::uint8_t colour, LineStyle& style) {
    // Stepping only adds to x, so the left end must come first; a vertical line keeps its given
    // direction.
    if (line.to.x < line.from.x) {
        std::swap(line.from, line.to);
    }
    int x = line.from.x;
    int y = line.from.y;
    const int dx = line.to.x - line.from.x;
    const int dy = line.to.y - line.from.y;
    const int y_step = dy < 0 ? -1 : 1;
    const bool y_major = std::abs(dy) >= dx;
    const int major = y_major ? std::abs(dy) : dx;
    const int minor = y_major ? dx : std::abs(dy);
    // The minor coordinate moves once the true line is a quarter pixel or more past it: dx 4, dy 1
    // starts at 0 and gives (0,0), (1,1), (2,1), (3,1), (4,1).
    int decision = 4 * minor - major;
    for (int drawn = 0; drawn <= major; ++drawn) {
        if (next_style_bit(style)) {
            display.set_pixel(x, y, colour);
        }
        if (decision >= 0) {
            x += 1;
            y += y_step;
            decision += 4 * (minor - major);
        } else {
            if (y_major) {
                y += y_step;
            } else {
                x += 1;
            }
            decision += 4 * minor;
        }
    }
}

}  // namespace

void draw_on_screen_line(Display& display, Segment line, std::uint8_t colour, LineStyle& style) {
    // Rotation leaves an all-ones pattern unchanged, so the run need not touch `style`.
    if (style.pattern == static_cast<std::uint16_t>(kSolidLine) && line.from.y == line.to.y) {
        draw_row_run(display, line.from.y, line.from.x, line.to.x, colour);
        return;
    }
    step_line(display, line, colour, style);
}

}  // namespace quinzelot
