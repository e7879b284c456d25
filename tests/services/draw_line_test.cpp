/*
 * Draws lines and boxes on an empty pixel screen and compares the pixels left behind with lists
 * worked out by hand. The clipping test calls clip_to_screen directly, while the others go through
 * draw_line, whose last argument selects a line (0), an outline (1) or a filled box (2). Results
 * are read back by colour in row order, so they show which pixels were set but not the order of
 * drawing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "graphics_test_screen.h"
#include "services/line_clipping.h"

namespace quinzelot {
namespace {

using testing::GraphicsTestScreen;
using testing::raised_error;
using Points = std::vector<Point>;

// The pixels a line leaves in colour 15 on an empty screen, row by row from the top.
Points line_pixels(Point from, Point to, std::int16_t style = -1) {
    GraphicsTestScreen screen;
    screen.graphics.draw_line(from, to, 15, style, 0);
    return screen.pixels_of(15);
}

TEST(DrawLine, SetsThePixelsOfTheSteppingRule) {
    struct Case {
        Point from, to;
        Points expected;
    };
    // The step across the main direction comes as early as it can: from (0,0) to (4,1) the row
    // changes on the first step and then stays at 1. Swapping the ends must give the same pixels.
    const Case cases[] = {
        {{1, 2}, {3, 2}, {{1, 2}, {2, 2}, {3, 2}}},
        {{3, 2}, {1, 2}, {{1, 2}, {2, 2}, {3, 2}}},
        {{5, 6}, {5, 6}, {{5, 6}}},
        {{0, 0}, {4, 1}, {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 1}}},
        {{0, 0}, {3, 3}, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        {{0, 0}, {1, 4}, {{0, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}}},
        {{2, 0}, {2, 3}, {{2, 0}, {2, 1}, {2, 2}, {2, 3}}},
        // Stepped from the left end, so the first step goes up at once.
        {{4, 0}, {0, 1}, {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {0, 1}}},
        {{0, 1}, {4, 0}, {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {0, 1}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(line_pixels(c.from, c.to), c.expected)
            << c.from.x << "," << c.from.y << " to " << c.to.x << "," << c.to.y;
    }
}

TEST(DrawLine, EveryLineHasMajorPlusOnePixelsAndReachesBothEnds) {
    GraphicsTestScreen screen;
    const Point from{40, 40};
    for (int dx = -13; dx <= 13; ++dx) {
        for (int dy = -13; dy <= 13; ++dy) {
            const Point to{static_cast<std::int16_t>(40 + dx), static_cast<std::int16_t>(40 + dy)};
            // One screen serves all 729 lines, so it is cleared before each; leftovers would spoil
            // the count.
            screen.state.display.fill_pixels(0);
            screen.graphics.draw_line(from, to, 15, -1, 0);
            const auto drawn =
                static_cast<std::size_t>(std::count(screen.state.display.pixel_screen().begin(),
                                                    screen.state.display.pixel_screen().end(), 15));
            // One pixel per step along the longer direction plus the starting one: dx = 5, dy = -3
            // gives 6.
            EXPECT_EQ(drawn, std::size_t(std::max(std::abs(dx), std::abs(dy)) + 1))
                << dx << "," << dy;
            EXPECT_TRUE(screen.at(from.x, from.y) == 15 && screen.at(to.x, to.y) == 15)
                << dx << "," << dy;
        }
    }
}

TEST(DrawLine, TheStyleIsRotatedBeforeEachPixel) {
    struct Case {
        std::uint16_t style;
        Point to;
        Points expected;
    };
    // The highest bit governs the first pixel and the pattern repeats after 16: pixel n follows
    // bit 15 - n % 16. So 0x8000 sets pixels 0 and 16, and 0x6000 sets pixels 1 and 2. The rule
    // counts pixels along the line, whether it is level, upright or diagonal.
    const Case cases[] = {
        {0xAAAA, {5, 0}, {{0, 0}, {2, 0}, {4, 0}}}, {0x5555, {5, 0}, {{1, 0}, {3, 0}, {5, 0}}},
        {0x8000, {20, 0}, {{0, 0}, {16, 0}}},       {0x0000, {20, 0}, {}},
        {0xC000, {0, 3}, {{0, 0}, {0, 1}}},         {0x6000, {3, 3}, {{1, 1}, {2, 2}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(line_pixels({0, 0}, c.to, static_cast<std::int16_t>(c.style)), c.expected)
            << std::hex << c.style;
    }
}

TEST(DrawLine, ColourMinusOneIsTheForegroundAndTheCursorEndsOnTo) {
    GraphicsTestScreen screen;
    screen.state.foreground = 4;
    screen.graphics.draw_line({10, 10}, {12, 10}, -1, -1, 0);
    screen.graphics.draw_line({10, 11}, {12, 11}, 16, -1, 0);
    // Colour 16 is above the highest colour and is drawn as 15, shown as F.
    EXPECT_EQ(screen.picture(9, 10, 5, 2), ".444.\n.FFF.\n");
    EXPECT_EQ(screen.state.graphics_cursor, (Point{12, 11}));
    // The line lies wholly off the screen, yet the cursor still moves to its end, without
    // clipping.
    screen.graphics.draw_line({-50, 0}, {-40, 0}, 4, -1, 0);
    EXPECT_EQ(screen.state.graphics_cursor, (Point{-40, 0}));
}

TEST(ClipToScreen, MovesEndpointsOntoTheEdgesRoundingHalvesAwayFromZero) {
    struct Case {
        Point from, to;
        std::optional<Segment> expected;
    };
    // The crossing is found by proportion: from (300,100) to (340,120) the edge x = 319 is met at
    // 100 + 19 * 20 / 40 = 109.5, which becomes 110. Swapped ends give the same segment swapped.
    // The extreme cases span 65535, more than 16 bits with a sign can hold. The falling diagonal
    // among them keeps x + y = -1, so it meets x = 0 at y = -1 and misses the screen.
    const Case cases[] = {
        {{10, 20}, {30, 40}, Segment{{10, 20}, {30, 40}}},
        {{-10, 5}, {10, 5}, Segment{{0, 5}, {10, 5}}},
        {{-1, 10}, {1, 11}, Segment{{0, 11}, {1, 11}}},             // y = 10.5 goes up
        {{300, 100}, {340, 120}, Segment{{300, 100}, {319, 110}}},  // y = 109.5
        {{100, 190}, {110, 210}, Segment{{100, 190}, {105, 199}}},  // x = 104.5
        {{110, 210}, {100, 190}, Segment{{105, 199}, {100, 190}}},
        // y = -0.5 rounds away to -1, above the screen, so the line misses it.
        {{-1, 0}, {1, -1}, std::nullopt},
        {{-5, 0}, {-1, 199}, std::nullopt},
        {{400, 0}, {500, 100}, std::nullopt},
        {{0, -3}, {319, -1}, std::nullopt},
        {{-10, 5}, {5, -10}, std::nullopt},
        {{-32768, -32768}, {32767, 32767}, Segment{{0, 0}, {199, 199}}},
        {{-32768, 32767}, {32767, -32768}, std::nullopt},
        {{-32768, 100}, {32767, 100}, Segment{{0, 100}, {319, 100}}},
        {{160, -32768}, {160, 32767}, Segment{{160, 0}, {160, 199}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(clip_to_screen(c.from, c.to), c.expected)
            << c.from.x << "," << c.from.y << " to " << c.to.x << "," << c.to.y;
    }
}

TEST(DrawLine, ClippedLinesNeverWrapToTheOtherEdge) {
    GraphicsTestScreen screen;
    screen.graphics.draw_line({315, 50}, {325, 50}, 15, -1, 0);
    screen.graphics.draw_line({5, 197}, {5, 230}, 15, -1, 0);
    screen.graphics.draw_line({-32768, -32768}, {32767, 32767}, 14, -1, 0);
    // A pixel past column 319 that ran on into the next row would show up here as an extra point
    // in row 51.
    EXPECT_EQ(
        screen.pixels_of(15),
        (Points{
            {315, 50}, {316, 50}, {317, 50}, {318, 50}, {319, 50}, {5, 197}, {5, 198}, {5, 199}}));
    const Points diagonal = screen.pixels_of(14);
    // Checked first because the loop below would pass on an empty list.
    ASSERT_EQ(diagonal.size(), 200u);
    for (const Point p : diagonal) {
        EXPECT_EQ(p.x, p.y);
    }
}

TEST(DrawLine, BoxFormsDrawAnOutlineOrAFilledRectangle) {
    GraphicsTestScreen screen;
    // The corners may come in any order; here the lower right one is given first.
    screen.graphics.draw_line({4, 3}, {1, 1}, 2, -1, 1);
    screen.graphics.draw_line({7, 1}, {9, 3}, 5, -1, 2);
    screen.graphics.draw_line({318, 198}, {330, 230}, 6, -1, 2);
    EXPECT_EQ(screen.picture(0, 0, 11, 5),
              "...........\n"
              ".2222..555.\n"
              ".2..2..555.\n"
              ".2222..555.\n"
              "...........\n");
    // Only the part of the box on the screen, columns 318 and 319 of rows 198 and 199, is filled,
    // while the cursor keeps the corner as given.
    EXPECT_EQ(screen.picture(317, 197, 3, 3), "...\n.66\n.66\n");
    EXPECT_EQ(screen.state.graphics_cursor, (Point{330, 230}));
}

TEST(DrawLine, RefusesBoxSelectorsOtherThanZeroOneAndTwo) {
    GraphicsTestScreen screen;
    for (const std::int16_t box : {-1, 3, 32767}) {
        EXPECT_EQ(raised_error([&] {
                      screen.graphics.draw_line({1, 1}, {5, 5}, 15, -1, box);
                  }),
                  ErrorCode::illegal_function_call)
            << box;
    }
    // The selector has to be refused before any pixel is set.
    EXPECT_TRUE(screen.pixels_of(15).empty());
}

}  // namespace
}  // namespace quinzelot
