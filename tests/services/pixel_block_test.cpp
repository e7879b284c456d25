/*
 * Pins down how get_block stores a screen rectangle in a byte array and how put_block draws it
 * back. Stored data is a four-byte header, width then height with the low byte first, followed by
 * the pixel rows; within a row the four colour-bit planes stand one after another, each padded to
 * whole bytes. The usual path is to draw on a GraphicsTestScreen, capture with get_block, place
 * the array with put_block, and compare the pixels with a text picture or a copy of the display
 * taken beforehand. Where a call is refused, the display and the target array have to stay as they
 * were.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <vector>

#include "graphics_test_screen.h"

namespace quinzelot {
namespace {

using testing::GraphicsTestScreen;
using testing::raised_error;

// The action code with which put_block XORs stored colours into the screen: 6 over 10 becomes 12.
constexpr std::int16_t kExclusiveOr = 4;

// The game's gun: (2, 1) in colour 15 over the line (1, 2)..(3, 2).
void draw_gun(GraphicsTestScreen& screen) {
    screen.graphics.set_pixel({2, 1}, 15);
    screen.graphics.draw_line({1, 2}, {3, 2}, 15, -1, 0);
}

// Pixels of every colour, different in each column and row.
void draw_colour_pattern(GraphicsTestScreen& screen, int left, int top, int width, int height) {
    for (int y = top; y < top + height; ++y) {
        for (int x = left; x < left + width; ++x) {
            // Steps of 7 across and 3 down make a block shifted by one pixel show. At (20, 30) the
            // sum is 140 + 90 = 230, which gives colour 6; the right neighbour gets 13.
            screen.set(x, y, static_cast<std::uint8_t>((x * 7 + y * 3) % 16));
        }
    }
}

TEST(GetBlock, StoresTheGunAsTwelveBytesAndLeavesTheRestOfTheArray) {
    // After the 3 x 2 header each row has one byte per plane. The upper row has its middle pixel
    // set, 0x40, and the lower row has three set, 0xE0. Colour 15 sets all four colour bits, so
    // the planes of a row are equal. The size is 4 + 4 * 2 * 1 = 12 bytes.
    const std::vector<std::uint8_t> gun{0x03, 0x00, 0x02, 0x00, 0x40, 0x40,
                                        0x40, 0x40, 0xE0, 0xE0, 0xE0, 0xE0};
    // Three corner orders span the same rectangle. The last pair mixes bottom left with top right,
    // so x and y have to be ordered separately.
    for (const auto& [a, b] :
         {std::pair{Point{1, 1}, Point{3, 2}}, std::pair{Point{3, 2}, Point{1, 1}},
          std::pair{Point{1, 2}, Point{3, 1}}}) {
        GraphicsTestScreen screen;
        draw_gun(screen);
        std::array<std::uint8_t, 24> array;
        array.fill(0xAA);
        screen.graphics.get_block(a, b, array, 0);
        EXPECT_EQ(std::vector<std::uint8_t>(array.begin(), array.begin() + 12), gun);
        EXPECT_EQ(std::vector<std::uint8_t>(array.begin() + 12, array.end()),
                  std::vector<std::uint8_t>(12, 0xAA));
        // The cursor ends on the second corner as it was passed, not on the sorted bottom right
        // one.
        EXPECT_EQ(screen.state.graphics_cursor, b);
    }
}

TEST(GetBlock, KeepsEachPlaneInItsOwnRowAndZeroesTheBitsBeyondTheWidth) {
    GraphicsTestScreen screen;
    // Colours 1, 2, 4, 8 and 15 at columns 0, 1, 2, 3 and 9 of a 10 x 1 block.
    for (const auto& [x, colour] : {std::pair{0, 1}, {1, 2}, {2, 4}, {3, 8}, {9, 15}}) {
        screen.set(50 + x, 60, static_cast<std::uint8_t>(colour));
    }
    std::array<std::uint8_t, 12> array;
    // Ten pixels take two bytes per plane, which leaves six spare bits. Starting from ones reveals
    // spare bits that get_block did not clear.
    array.fill(0xFF);
    screen.graphics.get_block({50, 60}, {59, 60}, array, 0);
    // Four byte pairs follow the header, lowest colour bit first. Colour 1 at column 0 gives 0x80
    // in the first pair and colour 8 at column 3 gives 0x10 in the last; colour 15 at column 9
    // puts 0x40 in the second byte of each pair.
    EXPECT_EQ(array, (std::array<std::uint8_t, 12>{10, 0, 1, 0, 0x80, 0x40, 0x40, 0x40, 0x20, 0x40,
                                                   0x10, 0x40}));
}

TEST(PutBlock, RoundTripsAnyBlockFromAnyStartByte) {
    for (const auto& [width, height] : {std::pair{1, 1}, {3, 2}, {8, 3}, {11, 4}, {17, 2}}) {
        GraphicsTestScreen screen;
        draw_colour_pattern(screen, 20, 30, width, height);
        const std::string original = screen.picture(20, 30, width, height);
        // Six bytes of lead-in, the header and exactly the pixel data, so a call that asked for
        // one byte more would be refused. For 11 x 4 that is 6 + 4 + 4 * 4 * 2 = 42.
        std::vector<std::uint8_t> array(6 + 4 + 4 * height * ((width + 7) / 8));
        screen.graphics.get_block(
            {20, 30},
            {static_cast<std::int16_t>(20 + width - 1), static_cast<std::int16_t>(30 + height - 1)},
            array, 6);
        // Column 200 is a multiple of 8 and column 20 is not, so the copy cannot rely on both
        // places having the same bit alignment. Action 3 replaces what is on the screen.
        screen.graphics.put_block({200, 150}, array, 6, 3);
        EXPECT_EQ(screen.picture(200, 150, width, height), original) << width << "x" << height;
        EXPECT_EQ(screen.state.graphics_cursor, (Point{200, 150}));
    }
}

TEST(PutBlock, CombinesEachPixelByTheActionAndTouchesNothingAround) {
    // Stored 6 (0110) over screen 10 (1010).
    struct Case {
        std::int16_t action;
        char result;
    };
    // Bit by bit, 0 ORs (14, E), 1 ANDs (2), 2 writes the complement of the stored 6 (9), 3 copies
    // the 6 and 4 XORs (12, C). The bits of 6 and 10 cover the four possible pairs, so the five
    // results differ.
    for (const Case& c : {Case{0, 'E'}, Case{1, '2'}, Case{2, '9'}, Case{3, '6'}, Case{4, 'C'}}) {
        GraphicsTestScreen screen;
        screen.set(0, 0, 6);
        screen.set(1, 0, 6);
        std::array<std::uint8_t, 8> block;
        screen.graphics.get_block({0, 0}, {1, 0}, block, 0);
        // A 2 x 1 block in the middle of a display byte, neighbours in the same byte.
        for (int x = 10; x < 16; ++x) {
            screen.set(x, 5, 10);
        }
        screen.graphics.put_block({12, 5}, block, 0, c.action);
        EXPECT_EQ(screen.picture(9, 4, 8, 3),
                  std::string("........\n.AA") + c.result + c.result + "AA.\n........\n")
            << c.action;
    }
}

TEST(PutBlock, ExclusiveOrTwiceRestoresWhateverLayUnder) {
    GraphicsTestScreen screen;
    draw_gun(screen);
    std::array<std::uint8_t, 24> gun{};
    screen.graphics.get_block({1, 1}, {3, 2}, gun, 0);
    draw_colour_pattern(screen, 0, 190, kPixelWidth, 10);
    screen.set(100, 199, 10);
    // Copied after the pattern and the extra pixel are in place, so it serves both the single XOR
    // checks and the final comparison.
    const Display before = screen.state.display;
    screen.graphics.put_block({100, 198}, gun, 0, kExclusiveOr);
    // A stored 0 leaves its pixel; a stored 15 complements it (10 becomes 5).
    EXPECT_EQ(screen.at(100, 198), before.pixel(100, 198));
    EXPECT_EQ(screen.at(102, 198), before.pixel(102, 198));
    EXPECT_EQ(screen.at(101, 198), 15 ^ before.pixel(101, 198));
    EXPECT_EQ(screen.at(100, 199), 5);
    EXPECT_EQ(screen.at(101, 199), 15 ^ before.pixel(101, 199));
    EXPECT_EQ(screen.at(102, 199), 15 ^ before.pixel(102, 199));
    screen.graphics.put_block({100, 198}, gun, 0, kExclusiveOr);
    EXPECT_EQ(screen.state.display.pixel_screen(), before.pixel_screen());
}

TEST(PutBlock, ABlockReachingPastAnEdgeIsRefusedAndNothingDrawn) {
    GraphicsTestScreen screen;
    draw_gun(screen);
    std::array<std::uint8_t, 24> gun{};
    screen.graphics.get_block({1, 1}, {3, 2}, gun, 0);
    // The last column is 317 + 3 - 1 = 319 and the last row 198 + 2 - 1 = 199, so the block just
    // fits.
    screen.graphics.put_block({317, 198}, gun, 0, kExclusiveOr);
    EXPECT_EQ(screen.picture(316, 198, 4, 2), "..F.\n.FFF\n");
    const Display before = screen.state.display;
    // Column 318 would put the right edge on 320, and row 199 the bottom edge on 200. The values
    // at the ends of the 16-bit range require that adding the block size does not wrap.
    for (const Point point : {Point{318, 198}, Point{0, 199}, Point{-1, 0}, Point{0, -1},
                              Point{32767, 32767}, Point{-32768, 0}}) {
        EXPECT_EQ(raised_error([&] { screen.graphics.put_block(point, gun, 0, kExclusiveOr); }),
                  ErrorCode::illegal_function_call)
            << point.x << "," << point.y;
    }
    EXPECT_EQ(screen.state.display.pixel_screen(), before.pixel_screen());
}

TEST(PutBlock, ABlockOfNoWidthOrHeightCoversNothingAndDrawsNothing) {
    GraphicsTestScreen screen;
    const Display before = screen.state.display;
    // Five rows from row 199 would run off the bottom, but with a width of 0 there is nothing to
    // overrun and the call is accepted.
    const std::array<std::uint8_t, 4> no_width{0, 0, 5, 0};
    const std::array<std::uint8_t, 4> no_height{7, 0, 0, 0};
    screen.graphics.put_block({319, 199}, no_width, 0, 2);
    screen.graphics.put_block({10, 10}, no_height, 0, 2);
    EXPECT_EQ(screen.state.display.pixel_screen(), before.pixel_screen());
    // An empty block still moves the graphics cursor to its point.
    EXPECT_EQ(screen.state.graphics_cursor, (Point{10, 10}));
}

TEST(PixelBlock, MisusedArraysAndCodesRaiseTheirErrorsAndChangeNothing) {
    GraphicsTestScreen screen;
    draw_gun(screen);
    std::array<std::uint8_t, 24> array;
    array.fill(0xAA);
    // The gun's header declares 3 x 2 pixels: 12 bytes.
    std::array<std::uint8_t, 24> gun{3, 0, 2, 0, 0x40, 0x40, 0x40, 0x40, 0xE0, 0xE0, 0xE0, 0xE0};
    std::array<std::uint8_t, 4> huge_header{0xFF, 0xFF, 0xFF, 0xFF};
    auto& graphics = screen.graphics;
    struct Case {
        const char* name;
        std::function<void()> call;
        ErrorCode expected;
    };
    // A start index outside the array, 24 of 24, is a subscript error; a valid start with too few
    // bytes behind it is an illegal call. Start 13 leaves 11 bytes where 12 are needed, and start
    // 21 leaves 3, less than a header.
    const Case cases[] = {
        {"get past the array",
         [&] {
             graphics.get_block({1, 1}, {3, 2}, array, 24);
         },
         ErrorCode::subscript_out_of_range},
        {"get into 11 bytes",
         [&] {
             graphics.get_block({1, 1}, {3, 2}, array, 13);
         },
         ErrorCode::illegal_function_call},
        {"get a corner off the screen",
         [&] {
             graphics.get_block({-1, 1}, {3, 2}, array, 0);
         },
         ErrorCode::illegal_function_call},
        {"get past the bottom",
         [&] {
             graphics.get_block({1, 1}, {3, 200}, array, 0);
         },
         ErrorCode::illegal_function_call},
        {"put past the array",
         [&] {
             graphics.put_block({9, 9}, gun, 24, 4);
         },
         ErrorCode::subscript_out_of_range},
        {"put three bytes",
         [&] {
             graphics.put_block({9, 9}, gun, 21, 4);
         },
         ErrorCode::illegal_function_call},
        {"put 12 declared from 11",
         [&] {
             graphics.put_block({9, 9}, std::span(gun).first(11), 0, 4);
         },
         ErrorCode::illegal_function_call},
        {"put a huge declared size",
         [&] {
             graphics.put_block({0, 0}, huge_header, 0, 4);
         },
         ErrorCode::illegal_function_call},
        {"put action 5",
         [&] {
             graphics.put_block({9, 9}, gun, 0, 5);
         },
         ErrorCode::illegal_function_call},
        {"put action -1",
         [&] {
             graphics.put_block({9, 9}, gun, 0, -1);
         },
         ErrorCode::illegal_function_call},
    };
    // The lambdas above run in the loop below, so this copy is taken before the first of the
    // calls.
    const Display before = screen.state.display;
    for (const Case& c : cases) {
        EXPECT_EQ(raised_error(c.call), c.expected) << c.name;
    }
    EXPECT_TRUE(std::all_of(array.begin(), array.end(), [](auto byte) { return byte == 0xAA; }));
    EXPECT_EQ(screen.state.display.pixel_screen(), before.pixel_screen());
}

}  // namespace
}  // namespace quinzelot
