#pragma once

#include <cstdint>

#include "services/pixel_graphics.h"
#include "services/run_time_error.h"

namespace quinzelot {

// The colour a drawing service writes for a colour argument: its low 8 bits, above 15 meaning 15.
constexpr std::uint8_t drawing_colour(ColourIndex colour) {
    const auto low_byte = static_cast<std::uint8_t>(colour & 0xFF);
    return low_byte > 15 ? 15 : low_byte;
}

// As drawing_colour, where -1 stands for the current text foreground colour.
constexpr std::uint8_t colour_or_foreground(ColourIndex colour, std::uint8_t foreground) {
    return colour == -1 ? drawing_colour(foreground) : drawing_colour(colour);
}

constexpr bool on_screen(std::int64_t x, std::int64_t y) {
    return x >= 0 && x < kPixelWidth && y >= 0 && y < kPixelHeight;
}

// Every pixel service refuses to run on a text screen.
inline void require_pixel_mode(const ScreenState& state) {
    if (state.display.mode != ScreenMode::pixels) {
        throw RunTimeError{ErrorCode::illegal_function_call};
    }
}

}  // namespace quinzelot
