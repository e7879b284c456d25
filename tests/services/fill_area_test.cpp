/*
 * Checks the area fill against a plain flood search and against pictures worked out by hand. The
 * search predicts the region from a copy of the screen taken before the fill, and the two are then
 * compared pixel by pixel. Such a prediction holds only when paint and border are the same colour,
 * so tests with two different colours state their expected pixels themselves. The last tests cover
 * the queue of pending spans and what a fill does when that queue is too small.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <random>
#include <vector>

#include "graphics_test_screen.h"
#include "services/call_costs.h"
#include "services/span_fill.h"

namespace quinzelot {
namespace {

using testing::GraphicsTestScreen;
using testing::raised_error;

// The pixels joined to `start` through left, right, upper and lower neighbours without crossing
// a `border` pixel: what a fill whose paint is its border must paint, found the plain way.
std::vector<bool> reachable_region(const Display& display, Point start, std::uint8_t border) {
    // One flag per pixel, stored row by row with index y * kPixelWidth + x.
    std::vector<bool> reached(kPixelWidth * kPixelHeight, false);
    std::deque<Point> waiting{start};
    while (!waiting.empty()) {
        // Copied, because pop_front destroys the entry that a reference would point to.
        const Point p = waiting.front();
        waiting.pop_front();
        // Neighbours are queued unchecked and sorted out here, which also gives an empty region
        // for a start off the screen.
        if (p.x < 0 || p.x >= kPixelWidth || p.y < 0 || p.y >= kPixelHeight) {
            continue;
        }
        const int index = p.y * kPixelWidth + p.x;
        // A pixel can be queued by several neighbours; the flag lets only the first one through,
        // and this is what makes the search end.
        if (reached[index] || display.pixel(p.x, p.y) == border) {
            continue;
        }
        reached[index] = true;
        const auto x = p.x;
        const auto y = p.y;
        waiting.push_back({static_cast<std::int16_t>(x - 1), y});
        waiting.push_back({static_cast<std::int16_t>(x + 1), y});
        waiting.push_back({x, static_cast<std::int16_t>(y - 1)});
        waiting.push_back({x, static_cast<std::int16_t>(y + 1)});
    }
    return reached;
}

// Fills from `start` with paint = border = `colour` and checks that exactly the reachable
// region changed to that colour.
void expect_fill_paints_the_reachable_region(GraphicsTestScreen& screen, Point start,
                                             std::uint8_t colour) {
    // The copy has to be taken before the fill, since both the region and the untouched pixels are
    // judged by the old picture.
    const Display before = screen.state.display;
    const std::vector<bool> region = reachable_region(before, start, colour);
    screen.shapes.fill_area(start, colour, colour);
    int wrong = 0;
    for (int i = 0; i < kPixelWidth * kPixelHeight; ++i) {
        const std::uint8_t expected = region[i] ? colour : before.pixel_screen()[i];
        // Every wrong pixel is counted but only the first five are reported, so a badly failed
        // fill does not flood the output. The count goes up only when the colours differ, because
        // && skips its right side otherwise.
        if (screen.state.display.pixel_screen()[i] != expected && ++wrong <= 5) {
            ADD_FAILURE() << "pixel " << i % kPixelWidth << "," << i / kPixelWidth << " is "
                          << int{screen.state.display.pixel_screen()[i]} << ", expected "
                          << int{expected};
        }
    }
    EXPECT_EQ(wrong, 0) << "from " << start.x << "," << start.y;
}

TEST(FillArea, PaintsNothingFromABorderPixelOrOffTheScreen) {
    GraphicsTestScreen screen;
    // Writes straight to the display and so costs no machine time, which the total at the end
    // relies on.
    screen.set(50, 50, 4);
    const Display before = screen.state.display;
    screen.shapes.fill_area({50, 50}, 4, 4);
    screen.shapes.fill_area({50, 50}, 2, 4);
    // The empty screen is colour 0, so this start is a border pixel too.
    screen.shapes.fill_area({10, 10}, 0, 0);
    for (const Point off : {Point{-1, 0}, Point{320, 5}, Point{5, 200}, Point{0, -32768}}) {
        screen.shapes.fill_area(off, 3, 3);
        EXPECT_EQ(screen.state.graphics_cursor, off);
    }
    EXPECT_EQ(screen.state.display.pixel_screen(), before.pixel_screen());
    // Three fills from a border pixel and four from off the screen: each costs the basic fee and
    // nothing more.
    EXPECT_EQ(screen.machine.now(), 7 * call_costs::fill_clocks);
}

TEST(FillArea, FillsTheWholeEmptyScreen) {
    GraphicsTestScreen screen;
    screen.shapes.fill_area({123, 45}, 3, 3);
    EXPECT_EQ(screen.pixels_of(3).size(), std::size_t{kPixelWidth * kPixelHeight});
    EXPECT_EQ(screen.state.graphics_cursor, (Point{123, 45}));
}

TEST(FillArea, ADiagonalKeepsTheFillOnItsSide) {
    GraphicsTestScreen screen;
    screen.graphics.draw_line({0, 0}, {199, 199}, 4, -1, 0);
    screen.shapes.fill_area({100, 50}, 4, 4);
    for (int y = 0; y < kPixelHeight; ++y) {
        for (int x = 0; x < kPixelWidth; ++x) {
            // The fill moves only sideways, up and down, so it cannot slip between two line pixels
            // that touch at their corners. The line ends on the bottom row and leaves no gap
            // there, while the columns right of 199 belong to the painted side.
            ASSERT_EQ(screen.at(x, y), x >= y ? 4 : 0) << x << "," << y;
        }
    }
}

TEST(FillArea, ACrossingLineStopsAFillOfItsColourBoundedByAnother) {
    struct Case {
        const char* name;
        std::uint8_t line_colour;
        Point line_from, line_to;
    };
    // A rectangle of colour 4 cut in two by a line; the fill paints 2 up to border 4.
    for (const Case& c : {Case{"level line of the paint", 2, {51, 80}, {149, 80}},
                          Case{"sloped line of the border", 4, {51, 75}, {149, 95}}}) {
        GraphicsTestScreen screen;
        screen.graphics.draw_line({50, 50}, {150, 120}, 4, -1, 1);
        screen.graphics.draw_line(c.line_from, c.line_to, c.line_colour, -1, 0);
        const Display before = screen.state.display;
        screen.shapes.fill_area({100, 60}, 2, 4);
        for (int y = 51; y < 120; ++y) {
            for (int x = 51; x < 150; ++x) {
                int line_y = 51;
                // Looks down the column for the line in the picture from before the fill. The line
                // crosses all columns from 51 to 149, so the search ends.
                while (before.pixel(x, line_y) != c.line_colour) {
                    ++line_y;
                }
                const bool above = y < line_y;
                const bool on_line = y == line_y;
                // The line's own pixels are left unchecked; what counts is that the part below it
                // stays 0.
                if (!on_line) {
                    ASSERT_EQ(screen.at(x, y), above ? 2 : 0) << c.name << " " << x << "," << y;
                }
            }
        }
        EXPECT_EQ(screen.at(49, 60), 0) << c.name;
    }
}

TEST(FillArea, PassesThroughPaintColouredPixelsWhenTheBorderDiffers) {
    GraphicsTestScreen screen;
    screen.graphics.draw_line({10, 10}, {40, 30}, 4, -1, 1);
    // Unlike the level line in the test above, the paint here covers only part of each row, so the
    // fill must go through it and reach what lies beyond.
    screen.graphics.draw_line({20, 15}, {30, 25}, 2, -1, 2);
    screen.graphics.draw_line({15, 12}, {15, 28}, 2, -1, 0);
    screen.shapes.fill_area({12, 20}, 2, 4);
    for (int y = 11; y < 30; ++y) {
        for (int x = 11; x < 40; ++x) {
            ASSERT_EQ(screen.at(x, y), 2) << x << "," << y;
        }
    }
    // The outline is 31 wide and 21 high: two full rows and two sides of 19 without the corners,
    // 100 pixels, all still in the border colour.
    EXPECT_EQ(screen.pixels_of(4).size(), std::size_t{2 * 31 + 2 * 19});
}

TEST(FillArea, ColourMinusOneAndTheLowByteRules) {
    struct Case {
        ColourIndex paint, border;
        std::uint8_t painted;
    };
    // Colour 9 bounds a small box; a border of 9 keeps the fill inside, any other lets it out.
    for (const Case& c : {Case{-1, 9, 6}, Case{9, -1, 9}, Case{-1, -1, 6}, Case{0x0109, 9, 9},
                          Case{16, 9, 15}, Case{3, 0x0109, 3}}) {
        GraphicsTestScreen screen;
        screen.state.foreground = 6;
        screen.graphics.draw_line({20, 20}, {30, 30}, 9, -1, 1);
        screen.shapes.fill_area({25, 25}, c.paint, c.border);
        EXPECT_EQ(screen.at(25, 25), c.painted) << c.paint << " " << c.border;
        // With a border of -1 the box holds only if the paint is 9 as well. With both at -1 the
        // border is 6, so the fill crosses the box and reaches the corner of the screen.
        const bool kept_inside = c.border != -1 || c.painted == 9;
        EXPECT_EQ(screen.at(0, 0), kept_inside ? 0 : c.painted) << c.paint << " " << c.border;
    }
}

TEST(FillArea, AgreesWithThePlainRegionOnScatteredBorders) {
    // A fixed seed, so that a failure can be repeated.
    std::mt19937 random(20240611);
    for (const int density_percent : {10, 30, 45, 60}) {
        GraphicsTestScreen screen;
        std::uniform_int_distribution<int> percent(0, 99);
        for (int y = 0; y < kPixelHeight; ++y) {
            for (std::uint8_t& pixel : screen.state.display.pixels_for_writing(y, 0, kPixelWidth)) {
                // Pixels that are not border get colours 0 to 2, so the fill has to cross mixed
                // colours and stop only at 5.
                pixel = percent(random) < density_percent
                            ? 5
                            : static_cast<std::uint8_t>(percent(random) % 3);
            }
        }
        // The fills follow each other on one screen, so what an earlier one painted is border for
        // the next. A start on such a pixel has an empty region, and the fill must then change
        // nothing.
        for (const Point start : {Point{0, 0}, Point{319, 199}, Point{160, 100}, Point{7, 190}}) {
            expect_fill_paints_the_reachable_region(screen, start, 5);
        }
    }
}

TEST(FillArea, AgreesWithThePlainRegionInsideWindingShapes) {
    GraphicsTestScreen screen;
    // A comb open at the bottom, a spiral of lines, and circles overlapping them.
    for (int x = 20; x < 300; x += 6) {
        screen.graphics.draw_line({static_cast<std::int16_t>(x), 10},
                                  {static_cast<std::int16_t>(x), 90}, 1, -1, 0);
    }
    screen.graphics.draw_line({20, 10}, {300, 10}, 1, -1, 0);
    for (std::int16_t r = 5; r < 90; r += 4) {
        screen.graphics.draw_line(
            {static_cast<std::int16_t>(160 - r), static_cast<std::int16_t>(150 - r / 2)},
            {static_cast<std::int16_t>(160 + r), static_cast<std::int16_t>(150 + r / 3)}, 1, -1, 0);
        // r / 3 is a whole-number division, so the radii run from 1 to 29.
        screen.shapes.draw_circle({static_cast<std::int16_t>(60 + 2 * r), 140},
                                  static_cast<float>(r / 3), 1);
    }
    for (const Point start : {Point{23, 50}, Point{0, 199}, Point{161, 150}, Point{100, 140}}) {
        expect_fill_paints_the_reachable_region(screen, start, 1);
    }
}

TEST(FillArea, TurnsBackIntoTheLastColumn) {
    // (319, 10) is reached only from (319, 11), by a run below that overhangs the row above.
    GraphicsTestScreen screen;
    for (int x = 0; x < kPixelWidth; ++x) {
        screen.set(x, 9, 5);
    }
    for (int x = 316; x <= 318; ++x) {
        screen.set(x, 10, 5);
    }
    // The run in row 10 ends at column 315, the one in row 11 goes on to 319. The fill has to look
    // back up past the end of the run it came from to find the last pixel.
    expect_fill_paints_the_reachable_region(screen, {0, 10}, 5);
    EXPECT_EQ(screen.at(319, 10), 5);
}

TEST(FillArea, AHitOnAnOlderTargetErasesOnlyItsOwnPiece) {
    GraphicsTestScreen screen;
    screen.draw_target({100, 100}, 2);  // radius 16
    screen.draw_target({114, 100}, 9);  // radius 9, overlapping its right side
    screen.draw_target({86, 100}, 8);   // radius 10, overlapping its left side
    const std::size_t nines = screen.pixels_of(9).size();
    const std::size_t eights = screen.pixels_of(8).size();
    // Makes sure the newer targets left some of the old one, or there would be nothing to erase.
    ASSERT_GT(screen.pixels_of(2).size(), 0u);
    // The shot's pixel under the start point goes with the piece.
    screen.graphics.set_pixel({100, 113}, 10);
    // Border 0 works because draw_target ends by drawing the outline again in 0: the black rings
    // of the newer targets wall off their insides.
    expect_fill_paints_the_reachable_region(screen, {100, 112}, 0);
    EXPECT_EQ(screen.at(100, 113), 0);
    EXPECT_EQ(screen.pixels_of(9).size(), nines);
    EXPECT_EQ(screen.pixels_of(8).size(), eights);
}

TEST(FillArea, ANewTargetPaintsOverTheOlderOneInsideItsOutline) {
    GraphicsTestScreen screen;
    screen.draw_target({100, 100}, 11);  // radius 7
    screen.draw_target({104, 100}, 12);  // radius 6
    // The older target (B) keeps its colour outside the new one's black ring only.
    EXPECT_EQ(screen.picture(92, 93, 18, 15),
              "..................\n"
              "..................\n"
              "......BBBB........\n"
              "....BBBBB.CCCCC...\n"
              "...BBBBB.CCCCCCC..\n"
              "...BBB..CCCCCCCCC.\n"
              "..BBBB.CCCCCCCCCCC\n"
              "..BBBB.CCCCCCCCCCC\n"
              "..BBBB.CCCCCCCCCCC\n"
              "...BBB..CCCCCCCCC.\n"
              "...BBBBB.CCCCCCC..\n"
              "....BBBBB.CCCCC...\n"
              "......BBBB........\n"
              "..................\n"
              "..................\n");
}

TEST(PendingSpanQueue, KeepsItsOrderAcrossTheWrapAndRefusesAnEntryWhenFull) {
    // Room for three: after 1 and 2 go in and 1 comes out, 3 takes the last place and 4 has to
    // reuse the first.
    PendingSpanQueue queue(3);
    const auto span = [](int x) {
        return PendingSpan{static_cast<std::int16_t>(x), 0, 1, SpanDirection::up};
    };
    queue.push(span(1));
    queue.push(span(2));
    EXPECT_EQ(queue.pop(), span(1));
    queue.push(span(3));
    queue.push(span(4));
    EXPECT_EQ(raised_error([&] { queue.push(span(5)); }), ErrorCode::out_of_memory);
    // The refused entry must leave the queue as it was, and the three waiting ones still come out
    // in order.
    EXPECT_EQ(queue.size(), 3u);
    for (const int x : {2, 3, 4}) {
        EXPECT_EQ(queue.pop(), span(x));
    }
    EXPECT_TRUE(queue.empty());
}

TEST(FillArea, RunsOutOfMemoryRatherThanLoseASpan) {
    // A full row under a row cut into many runs queues one entry per run.
    const auto draw_comb = [](GraphicsTestScreen& screen) {
        // Sets the odd columns of row 99, which leaves 160 runs of one pixel each above the full
        // row 100.
        for (int x = 1; x < kPixelWidth; x += 2) {
            screen.set(x, 99, 7);
        }
    };
    GraphicsTestScreen roomy;
    draw_comb(roomy);
    roomy.shapes.fill_area({0, 100}, 7, 7);
    EXPECT_EQ(roomy.pixels_of(7).size(), std::size_t{kPixelWidth * kPixelHeight});

    GraphicsTestScreen cramped(2);
    draw_comb(cramped);
    EXPECT_EQ(raised_error([&] {
                  cramped.shapes.fill_area({0, 100}, 7, 7);
              }),
              ErrorCode::out_of_memory);
    // The error comes in the middle of the fill, and what was painted by then stays.
    EXPECT_EQ(cramped.picture(0, 100, 4, 1), "7777\n");

    // With fewer than two entries the fill is refused at the outset: nothing is painted, and even
    // a start off the screen, which otherwise does nothing, raises the error.
    for (const std::size_t capacity : {0, 1}) {
        GraphicsTestScreen tiny(capacity);
        EXPECT_EQ(raised_error([&] {
                      tiny.shapes.fill_area({5, 5}, 7, 7);
                  }),
                  ErrorCode::out_of_memory);
        EXPECT_EQ(raised_error([&] {
                      tiny.shapes.fill_area({-5, 5}, 7, 7);
                  }),
                  ErrorCode::out_of_memory);
        EXPECT_TRUE(tiny.pixels_of(7).empty());
    }
}

}  // namespace
}  // namespace quinzelot
