/*
 * Carries out the pixel, line, box and block services on the shared screen state. Each call first
 * spends its machine time, then refuses a text screen, then checks its remaining arguments before
 * it touches pixels or the graphics cursor. Lines and boxes are cut to the screen and handed to
 * the line raster, while blocks must fit whole and go to the pixel block routines. Apart from
 * reading a pixel, every call that succeeds leaves the graphics cursor at its point or at the
 * second of its two points.
 */
#include "services/pixel_graphics.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "services/call_costs.h"
#include "services/line_clipping.h"
#include "services/line_raster.h"
#include "services/pixel_block.h"
#include "services/pixel_colour.h"

namespace quinzelot {
namespace {

LineBox line_box(std::int16_t box) {
    // The range check must come before the cast, because the switch in draw_line has no branch for
    // other values.
    if (box < kLineOnly || box > kBoxFilled) {
        throw RunTimeError{ErrorCode::illegal_function_call};
    }
    return static_cast<LineBox>(box);
}

BlockAction block_action(std::int16_t action) {
    if (action < kBlockOr || action > kBlockExclusiveOr) {
        throw RunTimeError{ErrorCode::illegal_function_call};
    }
    return static_cast<BlockAction>(action);
}

void draw_clipped_line(Display& display, Point from, Point to, std::uint8_t colour,
                       LineStyle& style) {
    // A line wholly off the screen draws nothing. Only the on-screen part reaches the raster, so
    // positions cut away use up no pattern bits.
    if (const auto on_screen_part = clip_to_screen(from, to)) {
        draw_on_screen_line(display, *on_screen_part, colour, style);
    }
}

// The four sides, each a line of its own through which the style pattern runs on.
void draw_box_outline(Display& display, Point a, Point b, std::uint8_t colour, LineStyle& style) {
    draw_clipped_line(display, {a.x, a.y}, {b.x, a.y}, colour, style);
    draw_clipped_line(display, {a.x, b.y}, {b.x, b.y}, colour, style);
    // The sides share their end pixels, so a corner on the screen is visited twice and takes a
    // pattern bit each time. Changing the order of the sides changes which pixels a broken pattern
    // draws.
    draw_clipped_line(display, {a.x, a.y}, {a.x, b.y}, colour, style);
    draw_clipped_line(display, {b.x, a.y}, {b.x, b.y}, colour, style);
}

// A filled box is solid whatever the style.
void draw_filled_box(Display& display, Point a, Point b, std::uint8_t colour) {
    // The corners may come in either order, so each axis is sorted and then clamped to the screen.
    const int left = std::max(0, std::min<int>(a.x, b.x));
    const int right = std::min(kPixelWidth - 1, std::max<int>(a.x, b.x));
    const int top = std::max(0, std::min<int>(a.y, b.y));
    const int bottom = std::min(kPixelHeight - 1, std::max<int>(a.y, b.y));
    // A box beside the screen ends up with its limits crossed: x from -20 to -5 gives left 0 and
    // right -5, which is no valid span. A box above or below needs no such test, since the row
    // loop then never runs.
    if (left > right) {
        return;
    }
    for (int y = top; y <= bottom; ++y) {
        const std::span<std::uint8_t> span = display.pixels_for_writing(y, left, right + 1);
        std::fill(span.begin(), span.end(), colour);
    }
}

// The bytes of `array` from `start_byte` on; a start outside the array is a bad subscript.
template <class Byte>
std::span<Byte> rest_of_array(std::span<Byte> array, std::size_t start_byte) {
    // A start equal to the size is refused as well, so the result holds at least one byte.
    if (start_byte >= array.size()) {
        throw RunTimeError{ErrorCode::subscript_out_of_range};
    }
    return array.subspan(start_byte);
}

}  // namespace

PixelGraphics::PixelGraphics(Machine& machine, ScreenState& state)
    : m_machine(machine), m_state(state) {}

void PixelGraphics::set_pixel(Point point, ColourIndex colour) {
    m_machine.spend(call_costs::pixel_clocks);
    require_pixel_mode(m_state);
    // The cursor moves even when the point is off the screen and nothing is drawn.
    m_state.graphics_cursor = point;
    if (on_screen(point.x, point.y)) {
        // No foreground lookup here: -1 has the low byte 255 and so draws in colour 15.
        m_state.display.set_pixel(point.x, point.y, drawing_colour(colour));
    }
}

std::int16_t PixelGraphics::read_pixel(std::int16_t x, std::int16_t y) {
    m_machine.spend(call_costs::pixel_clocks);
    require_pixel_mode(m_state);
    if (!on_screen(x, y)) {
        return -1;
    }
    return m_state.display.pixel(x, y);
}

void PixelGraphics::draw_line(Point from, Point to, ColourIndex colour, std::int16_t style,
                              std::int16_t box) {
    m_machine.spend(call_costs::line_clocks);
    require_pixel_mode(m_state);
    const LineBox form = line_box(box);
    const std::uint8_t drawn = colour_or_foreground(colour, m_state.foreground);
    // The pattern is a fresh copy for each call, so it runs on through the four sides of one box
    // but not into the next call.
    LineStyle line_style{static_cast<std::uint16_t>(style)};
    switch (form) {
        case kLineOnly:
            draw_clipped_line(m_state.display, from, to, drawn, line_style);
            break;
        case kBoxOutline:
            draw_box_outline(m_state.display, from, to, drawn, line_style);
            break;
        case kBoxFilled:
            draw_filled_box(m_state.display, from, to, drawn);
            break;
    }
    m_state.graphics_cursor = to;
}

void PixelGraphics::get_block(Point corner_a, Point corner_b, std::span<std::uint8_t> array,
                              std::size_t start_byte) {
    m_machine.spend(call_costs::block_clocks);
    require_pixel_mode(m_state);
    const std::span<std::uint8_t> rest = rest_of_array(array, start_byte);
    if (!on_screen(corner_a.x, corner_a.y) || !on_screen(corner_b.x, corner_b.y)) {
        throw RunTimeError{ErrorCode::illegal_function_call};
    }
    // Both corners belong to the block, hence the + 1. Corners (5,2) and (14,4) give 10 by 3
    // pixels, which take 4 + 4 * 3 * 2 = 28 bytes.
    const BlockRect rect{.left = std::min(corner_a.x, corner_b.x),
                         .top = std::min(corner_a.y, corner_b.y),
                         .width = std::abs(corner_a.x - corner_b.x) + 1,
                         .height = std::abs(corner_a.y - corner_b.y) + 1};
    const std::int64_t bytes = pixel_block_bytes(rect.width, rect.height);
    if (bytes > static_cast<std::int64_t>(rest.size())) {
        throw RunTimeError{ErrorCode::illegal_function_call};
    }
    // store_pixel_block clears the whole span it is given, so it gets exactly the block's bytes
    // and the rest of the array keeps its contents.
    store_pixel_block(m_state.display, rect, rest.first(static_cast<std::size_t>(bytes)));
    m_state.graphics_cursor = corner_b;
}

void PixelGraphics::put_block(Point point, std::span<const std::uint8_t> array,
                              std::size_t start_byte, std::int16_t action) {
    m_machine.spend(call_costs::block_clocks);
    require_pixel_mode(m_state);
    const std::span<const std::uint8_t> rest = rest_of_array(array, start_byte);
    const BlockAction how = block_action(action);
    // The size can be read only once all four header bytes are known to be there.
    if (rest.size() < kBlockHeaderBytes) {
        throw RunTimeError{ErrorCode::illegal_function_call};
    }
    const BlockSize size = read_block_size(rest);
    // The size comes from the array's contents and each side can be as large as 65535, so the byte
    // count is worked out in 64 bits and compared with what the array holds before any plane byte
    // is read.
    const std::int64_t bytes = pixel_block_bytes(size.width, size.height);
    if (bytes > static_cast<std::int64_t>(rest.size())) {
        throw RunTimeError{ErrorCode::illegal_function_call};
    }
    const std::int64_t right = std::int64_t{point.x} + size.width - 1;
    const std::int64_t bottom = std::int64_t{point.y} + size.height - 1;
    // A block of no width or height covers nothing, wherever it is put; it must not even
    // address the screen there.
    const bool empty = size.width == 0 || size.height == 0;
    // With the top left and bottom right pixels both on the screen, the whole rectangle is.
    if (!empty && (!on_screen(point.x, point.y) || !on_screen(right, bottom))) {
        throw RunTimeError{ErrorCode::illegal_function_call};
    }
    if (!empty) {
        combine_pixel_block(m_state.display, point.x, point.y, rest, how);
    }
    m_state.graphics_cursor = point;
}

}  // namespace quinzelot
