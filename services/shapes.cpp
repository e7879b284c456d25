/*
 * Draws circles and floods areas on the pixel screen. Each service charges its clocks first, then
 * checks the mode and its arguments, and leaves the pixel work to the circle outline or the span
 * fill. Both take colours that can fall back on the shared foreground, and both leave the graphics
 * cursor at the point they were given.
 */
#include "services/shapes.h"

#include <cmath>

#include "services/call_costs.h"
#include "services/circle_outline.h"
#include "services/pixel_colour.h"

namespace quinzelot {
namespace {

constexpr std::size_t kFewestFillEntries = 2;

// The radius rounded to the nearest whole number, ties to even; negative zero is refused too.
int circle_radius(float radius) {
    if (std::signbit(radius)) {
        throw RunTimeError{ErrorCode::illegal_function_call};
    }
    const double rounded = std::nearbyint(static_cast<double>(radius));
    // Negated so that a NaN fails the test too and never reaches the cast to int. 32767.5 rounds
    // to 32768 and is refused.
    if (!(rounded <= 32767.0)) {
        throw RunTimeError{ErrorCode::overflow};
    }
    return static_cast<int>(rounded);
}

}  // namespace

Shapes::Shapes(Machine& machine, ScreenState& state) : Shapes(machine, state, kFillQueueCapacity) {}

Shapes::Shapes(Machine& machine, ScreenState& state, std::size_t fill_queue_capacity)
    : m_machine(machine), m_state(state), m_fill_queue(fill_queue_capacity) {}

void Shapes::draw_circle(Point centre, float radius, ColourIndex colour) {
    m_machine.spend(call_costs::circle_clocks);
    require_pixel_mode(m_state);
    const int whole_radius = circle_radius(radius);
    if (colour < -1) {
        throw RunTimeError{ErrorCode::illegal_function_call};
    }
    draw_circle_outline(m_state.display, centre, whole_radius,
                        colour_or_foreground(colour, m_state.foreground));
    m_state.graphics_cursor = centre;
}

void Shapes::fill_area(Point start, ColourIndex paint, ColourIndex border) {
    m_machine.spend(call_costs::fill_clocks);
    require_pixel_mode(m_state);
    if (m_fill_queue.capacity() < kFewestFillEntries) {
        throw RunTimeError{ErrorCode::out_of_memory};
    }
    // The graphics cursor moves even when the start is off the screen and nothing is painted.
    m_state.graphics_cursor = start;
    if (!on_screen(start.x, start.y)) {
        return;
    }
    const std::uint8_t paint_colour = colour_or_foreground(paint, m_state.foreground);
    const std::uint8_t border_colour = border == -1 ? paint_colour : drawing_colour(border);
    // fill_spans needs an empty queue, and a fill that ran out of memory leaves its entries
    // behind.
    m_fill_queue.clear();
    fill_spans(m_state.display, start, paint_colour, border_colour, m_fill_queue);
}

}  // namespace quinzelot
