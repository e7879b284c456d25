#include "platform/host/frame_image.h"

#include <gtest/gtest.h>

namespace quinzelot {
namespace {

bool same(Rgb a, Rgb b) {
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

TEST(FrameImage, PixelModeShowsThePaletteColours) {
    Display display;
    display.mode = ScreenMode::pixels;
    display.set_pixel(0, 0, 1);
    display.set_pixel(319, 199, 14);
    FrameImage image;
    render_display(display, BlinkPhase::visible, image);
    ASSERT_EQ(image.width, 320);
    ASSERT_EQ(image.height, 200);
    EXPECT_TRUE(same(image.pixels[0], kPalette[1]));
    EXPECT_TRUE(same(image.pixels.back(), kPalette[14]));
    EXPECT_TRUE(same(image.pixels[1], kPalette[0]));
}

TEST(FrameImage, TextCellsUseTheirAttributesBlinkAndCursor) {
    Display display;
    display.cell(1, 1) = {0xDB, 0x1E};  // full block, yellow on blue
    display.cell(1, 2) = {0xDB, 0x8C};  // blinking light red on black
    display.cursor = {.visible = true, .shape = CursorShape::underline, .row = 2, .column = 1};
    FrameImage image;
    render_display(display, BlinkPhase::visible, image);
    ASSERT_EQ(image.width, 640);
    ASSERT_EQ(image.height, 200);
    const auto at = [&](int x, int y) {
        return image.pixels[static_cast<std::size_t>(y * 640 + x)];
    };
    EXPECT_TRUE(same(at(0, 0), kPalette[14]));
    EXPECT_TRUE(same(at(8, 0), kPalette[12]));
    EXPECT_TRUE(same(at(0, 15), kPalette[7]));  // the cursor's underline on row 2
    EXPECT_TRUE(same(at(0, 14), kPalette[0]));

    render_display(display, BlinkPhase::hidden, image);
    EXPECT_TRUE(same(at(0, 0), kPalette[14]));
    EXPECT_TRUE(same(at(8, 0), kPalette[0]));
    EXPECT_TRUE(same(at(0, 15), kPalette[0]));
}

}  // namespace
}  // namespace quinzelot
