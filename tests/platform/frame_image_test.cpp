/*
 * Draws a Display into a FrameImage and compares chosen pixels with kPalette, first in pixel mode
 * and then for text cells. Text is drawn in both blink phases, because a blinking cell and the
 * cursor show in one and vanish in the other. The last test ties blinking_rows and
 * render_text_rows to render_display: redrawing just the named band must turn one phase's picture
 * into the other's.
 */
#include "platform/host/frame_image.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quinzelot {
namespace {

// Compares channel by channel, and also serves std::equal as its predicate in the last test.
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
    // Pixels lie row by row, so (319, 199) is index 199 * 320 + 319 = 63999, the last one.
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
        // A cell is 8 by 8 pixels, so cell (1, 2) starts at x = 8 and row 2 covers y = 8 to 15.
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

// The rows a blink changes, redrawn alone over a picture of one phase, give the other phase's
// whole picture.
TEST(FrameImage, RedrawingTheBlinkingRowsGivesTheOtherPhase) {
    struct Case {
        int blinking_row;  // 0: none
        bool cursor_visible;
        RowBand rows;
    };
    // Rows count from 1: row 3 starts at (3 - 1) * 8 = 16 and the cursor's row 20 ends at 20 * 8 =
    // 160, so a single band spans both.
    for (const Case c : {Case{3, true, RowBand{16, 160}}, Case{22, false, RowBand{168, 176}},
                         Case{0, true, RowBand{152, 160}}, Case{0, false, RowBand{}}}) {
        Display display;
        // This steady text lies inside the band 16 to 160, so it is redrawn there and must come
        // out unchanged.
        for (int column = 1; column <= kTextColumns; ++column) {
            display.cell(12, column) = {static_cast<std::uint8_t>('A' + column % 26), 0x1E};
        }
        if (c.blinking_row != 0) {
            display.cell(c.blinking_row, 40) = {0xDB, 0x8C};
        }
        display.cursor = {
            .visible = c.cursor_visible, .shape = CursorShape::lower_half, .row = 20, .column = 7};
        EXPECT_EQ(blinking_rows(display), c.rows) << c.blinking_row;
        for (const BlinkPhase from : {BlinkPhase::visible, BlinkPhase::hidden}) {
            const BlinkPhase to =
                from == BlinkPhase::visible ? BlinkPhase::hidden : BlinkPhase::visible;
            FrameImage partly;
            render_display(display, from, partly);
            render_text_rows(display, to, blinking_rows(display), partly);
            FrameImage wholly;
            render_display(display, to, wholly);
            EXPECT_TRUE(
                std::equal(partly.pixels.begin(), partly.pixels.end(), wholly.pixels.begin(), same))
                << c.blinking_row;
        }
    }
}

}  // namespace
}  // namespace quinzelot
