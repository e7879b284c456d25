// Faults the drawing fuzzer found, each kept as the smallest case that shows it. Several only
// show as undefined behaviour, so they fail under the sanitizer build.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "graphics_test_screen.h"

namespace quinzelot {
namespace {

using testing::GraphicsTestScreen;
using testing::raised_error;

// An empty block fits anywhere, also where its rows or columns would lie off the screen; it
// used to reach the combining, which formed the addresses of rows below the screen.
TEST(DrawingFuzzFinds, AnEmptyBlockAnywhereDrawsNothingAndRaisesNothing) {
    const std::array<std::uint8_t, 4> no_width{0, 0, 0xFF, 0xFF};
    const std::array<std::uint8_t, 4> no_height{0xFF, 0xFF, 0, 0};
    for (const Point point : {Point{0, 199}, Point{319, 199}, Point{-1, -1}, Point{-32768, 32767},
                              Point{32767, -32768}, Point{320, 200}}) {
        for (const auto& block : {no_width, no_height}) {
            for (std::int16_t action = 0; action <= 4; ++action) {
                GraphicsTestScreen screen;
                screen.set(0, 199, 9);
                const Display before = screen.state.display;
                EXPECT_EQ(raised_error([&] { screen.graphics.put_block(point, block, 0, action); }),
                          std::nullopt)
                    << point.x << "," << point.y << " action " << action;
                EXPECT_EQ(screen.state.display.pixel_screen(), before.pixel_screen());
                EXPECT_EQ(screen.state.graphics_cursor, point);
            }
        }
    }
}

}  // namespace
}  // namespace quinzelot
