#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "services/machine.h"
#include "services/pixel_graphics.h"
#include "services/run_time_error.h"
#include "services/screen_state.h"
#include "services/shapes.h"
#include "support/fake_platform.h"

namespace quinzelot::testing {

// The run-time error that `call` raises, or nothing when it returns.
template <class Call>
std::optional<ErrorCode> raised_error(Call&& call) {
    try {
        call();
    } catch (const RunTimeError& error) {
        return error.code;
    }
    return std::nullopt;
}

// A machine on a fake platform with the screen in the pixel mode, as after the mode switch:
// all pixels 0, foreground 15, and both drawing services wired to it.
struct GraphicsTestScreen {
    explicit GraphicsTestScreen(std::size_t fill_queue_capacity = Shapes::kFillQueueCapacity)
        : shapes(machine, state, fill_queue_capacity) {
        state.display.mode = ScreenMode::pixels;
        state.foreground = 15;
    }

    std::uint8_t at(int x, int y) const { return state.display.pixel(x, y); }
    void set(int x, int y, std::uint8_t colour) { state.display.set_pixel(x, y, colour); }

    // The rectangle as rows of hexadecimal digits, one per pixel, '.' for colour 0.
    std::string picture(int left, int top, int width, int height) const {
        std::string text;
        for (int y = top; y < top + height; ++y) {
            for (int x = left; x < left + width; ++x) {
                const int colour = state.display.pixel(x, y);
                text += colour == 0 ? '.' : "0123456789ABCDEF"[colour];
            }
            text += '\n';
        }
        return text;
    }

    // Every pixel of `colour`, row by row from the top.
    std::vector<Point> pixels_of(std::uint8_t colour) const {
        std::vector<Point> found;
        for (int y = 0; y < kPixelHeight; ++y) {
            for (int x = 0; x < kPixelWidth; ++x) {
                if (state.display.pixel(x, y) == colour) {
                    found.push_back({static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)});
                }
            }
        }
        return found;
    }

    // The game's target: an outline in colour c, filled with c up to c, the outline again in 0.
    void draw_target(Point centre, ColourIndex colour) {
        const auto radius = static_cast<float>(18 - colour);
        shapes.draw_circle(centre, radius, colour);
        shapes.fill_area(centre, colour, colour);
        shapes.draw_circle(centre, radius, 0);
    }

    FakePlatform platform;
    Machine machine{platform};
    ScreenState state;
    PixelGraphics graphics{machine, state};
    Shapes shapes;
};

}  // namespace quinzelot::testing
