/*
 * Checks draw_circle by the pixels it leaves, the error it raises and the machine time it takes,
 * along with vertical_distance, which gives the height that belongs to a radius. The drawing tests
 * take a new GraphicsTestScreen for each case, so that pixels_of counts one picture only. The test
 * of refused arguments keeps one screen for all its calls, because it checks at the end that
 * nothing was drawn and that the clock added up.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "graphics_test_screen.h"
#include "services/call_costs.h"
#include "services/circle_outline.h"

namespace quinzelot {
namespace {

using testing::GraphicsTestScreen;
using testing::raised_error;

TEST(DrawCircle, TheVerticalRadiusOfEachTargetSize) {
    // The first entry is for radius 3. The height is about 0.832 of the radius, rounded, so 8 and
    // 9 both give 7 (6.66 and 7.49), and 14 and 15 both give 12.
    const int expected[] = {2, 3, 4, 5, 6, 7, 7, 8, 9, 10, 11, 12, 12, 13};
    for (int radius = 3; radius <= 16; ++radius) {
        EXPECT_EQ(vertical_distance(radius), expected[radius - 3]) << radius;
    }
    EXPECT_EQ(vertical_distance(0), 0);
    EXPECT_EQ(vertical_distance(32767), 27263);
}

TEST(DrawCircle, TheSmallestTargetIsSixteenOutlinePixelsThenFifteenFilledOnes) {
    GraphicsTestScreen screen;
    screen.shapes.draw_circle({100, 100}, 3.0f, 15);
    // The window starts at (96, 97), which puts the centre in column 4 of row 3. The outline
    // reaches 3 pixels to each side but only 2 up and down: two rows of 5 and three pairs make 16.
    EXPECT_EQ(screen.picture(96, 97, 9, 7),
              "........."
              "\n..FFFFF..\n"
              ".F.....F.\n"
              ".F.....F.\n"
              ".F.....F.\n"
              "..FFFFF..\n"
              ".........\n");
    EXPECT_EQ(screen.pixels_of(15).size(), 16u);
    EXPECT_EQ(screen.state.graphics_cursor, (Point{100, 100}));

    // The fill has the outline's colour, so drawing the same circle in colour 0 takes away exactly
    // the outline and leaves the 5 by 3 pixels inside.
    screen.shapes.fill_area({100, 100}, 15, 15);
    screen.shapes.draw_circle({100, 100}, 3.0f, 0);
    EXPECT_EQ(screen.picture(96, 97, 9, 7),
              ".........\n"
              ".........\n"
              "..FFFFF..\n"
              "..FFFFF..\n"
              "..FFFFF..\n"
              ".........\n"
              ".........\n");
    EXPECT_EQ(screen.pixels_of(15).size(), 15u);
}

TEST(DrawCircle, ASymmetricOutlineWithinItsSpan) {
    struct Case {
        float radius;
        int left, right, top, bottom;
    };
    // The bounds are the centre plus and minus the radius across, and its vertical distance down:
    // for 16 that is 160 - 16 = 144 and 100 - 13 = 87. Radius 0 is the centre pixel alone.
    for (const Case& c : {Case{16.0f, 144, 176, 87, 113}, Case{9.0f, 151, 169, 93, 107},
                          Case{0.0f, 160, 160, 100, 100}}) {
        GraphicsTestScreen screen;
        screen.shapes.draw_circle({160, 100}, c.radius, 2);
        const std::vector<Point> outline = screen.pixels_of(2);
        ASSERT_FALSE(outline.empty());
        const auto [min_x, max_x] = std::minmax_element(outline.begin(), outline.end(),
                                                        [](Point a, Point b) { return a.x < b.x; });
        EXPECT_EQ(min_x->x, c.left);
        EXPECT_EQ(max_x->x, c.right);
        // Relies on pixels_of listing the points row by row from the top.
        EXPECT_EQ(outline.front().y, c.top);
        EXPECT_EQ(outline.back().y, c.bottom);
        for (const Point p : outline) {
            // A mirror image lies at twice the centre minus the coordinate: 2 * 160 - x and 2 *
            // 100 - y.
            EXPECT_EQ(screen.at(320 - p.x, p.y), 2) << "mirror of " << p.x << "," << p.y;
            EXPECT_EQ(screen.at(p.x, 200 - p.y), 2) << "mirror of " << p.x << "," << p.y;
        }
    }
}

TEST(DrawCircle, ACircleOverTheEdgesKeepsItsOnScreenPointsAndIsFilledUpToTheEdges) {
    // The same target in the middle, moved to (10, 10) and cut to the screen, is the picture.
    GraphicsTestScreen whole;
    whole.shapes.draw_circle({160, 100}, 16.0f, 2);
    whole.shapes.fill_area({160, 100}, 2, 2);
    GraphicsTestScreen clipped;
    clipped.shapes.draw_circle({10, 10}, 16.0f, 2);
    clipped.shapes.fill_area({10, 10}, 2, 2);
    std::vector<Point> expected;
    for (const Point p : whole.pixels_of(2)) {
        // The centre moves by (-150, -90), so the columns 144 to 176 become -6 to 26 and the rows
        // 87 to 113 become -3 to 23. Only the left and top edges cut the shape.
        const Point moved{static_cast<std::int16_t>(p.x - 150),
                          static_cast<std::int16_t>(p.y - 90)};
        if (moved.x >= 0 && moved.y >= 0) {
            expected.push_back(moved);
        }
    }
    EXPECT_EQ(clipped.pixels_of(2), expected);
    // The far ends of the centre's row and column stay empty: points beyond an edge do not come
    // round on the other side.
    EXPECT_EQ(clipped.at(319, 10), 0);
    EXPECT_EQ(clipped.at(10, 199), 0);
}

TEST(DrawCircle, TheRadiusRoundsToTheNearestTiesToEven) {
    struct Case {
        float radius;
        float same_as;
    };
    // Rounding halves up would turn 2.5 into 3 and 0.5 into 1. The values just beside 2.5 show
    // that only an exact half goes to the even neighbour.
    for (const Case& c : {Case{2.5f, 2.0f}, Case{3.5f, 4.0f}, Case{2.4999f, 2.0f},
                          Case{2.5001f, 3.0f}, Case{0.5f, 0.0f}, Case{1.5f, 2.0f}}) {
        GraphicsTestScreen given;
        GraphicsTestScreen whole;
        given.shapes.draw_circle({50, 50}, c.radius, 7);
        whole.shapes.draw_circle({50, 50}, c.same_as, 7);
        EXPECT_EQ(given.state.display.pixel_screen(), whole.state.display.pixel_screen())
            << c.radius;
    }
}

TEST(DrawCircle, ColourMinusOneIsTheForegroundAndOthersUseTheirLowByte) {
    struct Case {
        ColourIndex colour;
        std::uint8_t drawn;
    };
    // 0x0103 has the low byte 3. 300 has the low byte 44, which is above 15 and draws as 15;
    // masking to four bits would give 12.
    for (const Case& c : {Case{-1, 4}, Case{0x0103, 3}, Case{300, 15}, Case{16, 15}}) {
        GraphicsTestScreen screen;
        screen.state.foreground = 4;
        screen.shapes.draw_circle({50, 50}, 0.0f, c.colour);
        EXPECT_EQ(screen.at(50, 50), c.drawn) << c.colour;
    }
}

TEST(DrawCircle, RefusesSignedRadiiColoursBelowMinusOneAndHugeRadii) {
    struct Case {
        float radius;
        ColourIndex colour;
        ErrorCode expected;
    };
    const float infinity = std::numeric_limits<float>::infinity();
    // -0.0 is refused by its sign, as it compares equal to 0. 32767.5 is a tie that rounds to
    // 32768, one more than 16 signed bits hold.
    const Case cases[] = {
        {-1.0f, 15, ErrorCode::illegal_function_call},
        {-0.0f, 15, ErrorCode::illegal_function_call},
        {-infinity, 15, ErrorCode::illegal_function_call},
        {3.0f, -2, ErrorCode::illegal_function_call},
        {3.0f, -32768, ErrorCode::illegal_function_call},
        {32767.5f, 15, ErrorCode::overflow},
        {40000.0f, 15, ErrorCode::overflow},
        {infinity, 15, ErrorCode::overflow},
        {std::numeric_limits<float>::quiet_NaN(), 15, ErrorCode::overflow},
        // The radius is looked at before the colour.
        {-1.0f, -2, ErrorCode::illegal_function_call},
        {1e9f, -2, ErrorCode::overflow},
    };
    GraphicsTestScreen screen;
    for (const Case& c : cases) {
        EXPECT_EQ(raised_error([&] {
                      screen.shapes.draw_circle({100, 100}, c.radius, c.colour);
                  }),
                  c.expected)
            << c.radius << " " << c.colour;
    }
    // Every pixel is still 0, so no refused call drew anything before it raised its error.
    EXPECT_EQ(screen.pixels_of(0).size(), std::size_t{kPixelWidth * kPixelHeight});
    EXPECT_EQ(raised_error([&] {
                  screen.shapes.draw_circle({100, 100}, 32767.0f, 15);
              }),
              std::nullopt);
    // A refused call takes the same time as a drawn one: 11 refused cases and the accepted radius
    // 32767 make 12 times circle_clocks.
    EXPECT_EQ(screen.machine.now(), (std::size(cases) + 1) * call_costs::circle_clocks);
}

}  // namespace
}  // namespace quinzelot
