/*
 * Checks the single-pixel services and rules shared by the drawing calls: which points are on the
 * screen, how a colour argument is reduced, what a call costs in machine time, and that pixel mode
 * is required. Columns run from 0 to 319 and rows from 0 to 199. set_pixel moves the graphics
 * cursor even where it draws nothing, while read_pixel leaves it alone.
 */
#include "services/pixel_graphics.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "graphics_test_screen.h"
#include "services/call_costs.h"

namespace quinzelot {
namespace {

using testing::GraphicsTestScreen;

TEST(ReadPixel, GivesMinusOneOffTheScreenAndTheColourOnIt) {
    GraphicsTestScreen screen;
    screen.set(319, 199, 9);
    screen.set(0, 0, 4);
    struct Case {
        std::int16_t x, y, expected;
    };
    // The points lie one step outside the edges, at the ends of the 16-bit range, and on two
    // opposite corners. An untouched pixel reads 0, which is distinct from the -1 for no pixel.
    for (const Case& c : {Case{320, 0, -1}, Case{-1, 5, -1}, Case{0, 200, -1}, Case{0, -1, -1},
                          Case{-32768, 32767, -1}, Case{32767, 0, -1}, Case{319, 199, 9},
                          Case{0, 0, 4}, Case{5, 5, 0}}) {
        EXPECT_EQ(screen.graphics.read_pixel(c.x, c.y), c.expected) << c.x << ", " << c.y;
    }
}

TEST(SetPixel, UsesTheLowByteCappedAtFifteenAndIgnoresPointsOffTheScreen) {
    struct Case {
        ColourIndex colour;
        std::uint8_t drawn;
    };
    // The high byte is dropped before the cap: 0x0107 draws 7, -1 has the low byte 255 and draws
    // 15, and -256 has the low byte 0 and draws 0.
    for (const Case& c : {Case{0, 0}, Case{7, 7}, Case{15, 15}, Case{16, 15}, Case{255, 15},
                          Case{0x0107, 7}, Case{-1, 15}, Case{-256, 0}}) {
        GraphicsTestScreen screen;
        // A pixel of colour 3 beforehand lets a drawn 0 be told from no drawing.
        screen.set(10, 20, 3);
        screen.graphics.set_pixel({10, 20}, c.colour);
        EXPECT_EQ(screen.at(10, 20), c.drawn) << c.colour;
    }

    GraphicsTestScreen screen;
    const Display before = screen.state.display;
    for (const Point point : {Point{-1, 0}, Point{0, 200}, Point{320, 5}, Point{5, -1}}) {
        screen.graphics.set_pixel(point, 15);
        EXPECT_EQ(screen.state.graphics_cursor, point);
    }
    EXPECT_EQ(screen.state.display.pixel_screen(), before.pixel_screen());
}

TEST(PixelGraphics, EachCallSpendsItsCostAndReadingLeavesTheCursor) {
    GraphicsTestScreen screen;
    screen.graphics.set_pixel({7, 8}, 2);
    EXPECT_EQ(screen.machine.now(), call_costs::pixel_clocks);
    EXPECT_EQ(screen.graphics.read_pixel(7, 8), 2);
    EXPECT_EQ(screen.machine.now(), 2 * call_costs::pixel_clocks);
    EXPECT_EQ(screen.state.graphics_cursor, (Point{7, 8}));
    screen.graphics.draw_line({0, 0}, {3, 3}, 1, -1, 0);
    // The whole line costs one fixed amount on top of the two pixel calls.
    EXPECT_EQ(screen.machine.now(), 2 * call_costs::pixel_clocks + call_costs::line_clocks);
}

TEST(PixelGraphics, EveryDrawingServiceRefusesTheTextScreen) {
    GraphicsTestScreen screen;
    screen.state.display.mode = ScreenMode::text;
    // A valid 3 x 2 header with room for its 12 bytes, so that put_block has no reason but the
    // mode to refuse.
    std::array<std::uint8_t, 24> block{3, 0, 2, 0};
    const std::array<std::function<void()>, 7> calls{
        [&] {
            screen.graphics.set_pixel({1, 1}, 15);
        },
        [&] { screen.graphics.read_pixel(1, 1); },
        [&] {
            screen.graphics.draw_line({1, 2}, {3, 2}, 15, -1, 0);
        },
        [&] {
            screen.graphics.get_block({1, 1}, {3, 2}, block, 0);
        },
        [&] {
            screen.graphics.put_block({1, 1}, block, 0, 4);
        },
        [&] {
            screen.shapes.draw_circle({100, 100}, 3.0f, 15);
        },
        [&] {
            screen.shapes.fill_area({100, 100}, 15, 15);
        },
    };
    for (std::size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(testing::raised_error(calls[i]), ErrorCode::illegal_function_call) << i;
    }
    // All 320 * 200 pixels are still 0, so no refused call drew anything first.
    EXPECT_EQ(screen.pixels_of(0).size(), std::size_t{kPixelWidth * kPixelHeight});
}

}  // namespace
}  // namespace quinzelot
