/*
 * Draws a circle outline in integer steps, choosing once from the circle's bounding box whether
 * the shared loop must test each point against the screen.
 */
#include "services/circle_outline.h"

#include "services/pixel_colour.h"

namespace quinzelot {
namespace {

// A circle wholly on the screen is drawn without a test per point.
struct UncheckedPlot {
    Display& display;
    std::uint8_t colour;
    void operator()(int x, int y) const { display.set_pixel(x, y, colour); }
};

struct CheckedPlot {
    Display& display;
    std::uint8_t colour;
    void operator()(int x, int y) const {
        if (on_screen(x, y)) {
            display.set_pixel(x, y, colour);
        }
    }
};

// The midpoint loop over one eighth of the circle, each step plotting its eight mirror points.
template <class Plot>
void trace_outline(Plot plot, int cx, int cy, int radius) {
    int x = 0;
    int y = radius;
    int error = 1 - radius;
    for (;;) {
        // Only the plotted rows are squeezed; x and y keep stepping along a true circle.
        const int sx = vertical_distance(x);
        const int sy = vertical_distance(y);
        plot(cx + y, cy - sx);
        plot(cx - x, cy - sy);
        plot(cx - y, cy + sx);
        plot(cx + x, cy + sy);
        plot(cx + x, cy - sy);
        plot(cx - y, cy - sx);
        plot(cx - x, cy + sy);
        plot(cx + y, cy + sx);
        // Tested after plotting, so radius 0 still sets the centre pixel.
        if (x >= y) {
            return;
        }
        // The error's sign tells whether y must drop; its term needs y before the decrement.
        // Radius 10 runs -9, -6, -1, 6, so y first drops in the step from x = 3.
        if (error >= 0) {
            error += 2 - 2 * y;
            y -= 1;
        }
        error += 2 * x + 3;
        x += 1;
    }
}

}  // namespace

void draw_circle_outline(Display& display, Point centre, int radius, std::uint8_t colour) {
    const int cx = centre.x;
    const int cy = centre.y;
    const int vertical_radius = vertical_distance(radius);
    // Two opposite corners suffice, as no point lies farther out: radius 10 reaches 10 columns and
    // 8 rows.
    if (on_screen(cx - radius, cy - vertical_radius) &&
        on_screen(cx + radius, cy + vertical_radius)) {
        trace_outline(UncheckedPlot{display, colour}, cx, cy, radius);
    } else {
        trace_outline(CheckedPlot{display, colour}, cx, cy, radius);
    }
}

}  // namespace quinzelot
