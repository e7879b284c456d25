#include "platform/host/text_dump.h"

#include <gtest/gtest.h>

#include "platform/seam/font8x8.h"

namespace quinzelot {
namespace {

// Paints the glyph of `code` into the cell (row, column) as the pixel screen's text output does:
// glyph pixels in `colour`, the rest of the cell colour 0.
void paint(Display& display, int row, int column, std::uint8_t code, std::uint8_t colour) {
    const Glyph& glyph = font8x8()[code];
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const bool set = (glyph[static_cast<std::size_t>(y)] & (0x80 >> x)) != 0;
            display.set_pixel((column - 1) * 8 + x, (row - 1) * 8 + y, set ? colour : 0);
        }
    }
}

void paint_text(Display& display, int row, int column, std::string_view text, std::uint8_t colour) {
    for (const char c : text) {
        paint(display, row, column++, static_cast<std::uint8_t>(c), colour);
    }
}

// Line `row` (1-based) of a dump.
std::string line_of(const std::string& dump, int row) {
    std::size_t start = 0;
    for (int r = 1; r < row; ++r) {
        start = dump.find('\n', start) + 1;
    }
    return dump.substr(start, dump.find('\n', start) - start);
}

Display pixel_display() {
    Display display;
    display.mode = ScreenMode::pixels;
    return display;
}

TEST(HeadlessTextDump, TextCellsShowTheirGlyphCharactersOnTwentyFiveTrimmedLines) {
    Display display;
    display.cell(1, 1) = {1, 0x07};
    display.cell(1, 2) = {0, 0x07};
    display.cell(1, 3) = {0x81, 0x0D};
    display.cell(1, 4) = {255, 0x07};
    display.cell(1, 5) = {'x', 0x00};  // black on black still shows its character
    display.cell(1, 6) = {255, 0x07};  // trailing blanks, 255 included, are removed
    display.cell(25, 80) = {0xDB, 0x07};
    const std::string dump = text_dump(display);
    EXPECT_EQ(dump, "\xE2\x98\xBA \xC3\xBC x\n" + std::string(23, '\n') + std::string(79, ' ') +
                        "\xE2\x96\x88\n");
}

TEST(HeadlessTextDump, PixelCellsAreReadBackAsTheGlyphsTheyShow) {
    Display display = pixel_display();
    paint_text(display, 6, 1, "Quinzelot", 14);
    std::string every_printable;
    for (char c = '!'; c <= '~'; ++c) {
        every_printable.push_back(c);
    }
    paint_text(display, 10, 1, every_printable.substr(0, 40), 4);
    paint_text(display, 11, 1, every_printable.substr(40, 40), 9);
    paint_text(display, 13, 1, every_printable.substr(80), 15);
    paint(display, 12, 1, 0x81, 1);   // ü
    paint(display, 12, 2, 0xDB, 15);  // full block
    paint(display, 12, 3, 0x03, 12);  // heart
    paint(display, 12, 40, 'Z', 3);
    const std::string dump = text_dump(display);
    EXPECT_EQ(line_of(dump, 6), "Quinzelot");
    EXPECT_EQ(line_of(dump, 10), every_printable.substr(0, 40));
    EXPECT_EQ(line_of(dump, 11), every_printable.substr(40, 40));
    EXPECT_EQ(line_of(dump, 13), every_printable.substr(80));
    EXPECT_EQ(line_of(dump, 12), "\xC3\xBC\xE2\x96\x88\xE2\x99\xA5" + std::string(36, ' ') + "Z");
    EXPECT_EQ(line_of(dump, 1), "");
    EXPECT_EQ(std::count(dump.begin(), dump.end(), '\n'), 25);
}

TEST(HeadlessTextDump, GlyphsThatLookAlikeGiveTheLowestCode) {
    // The blank glyphs of 0, 32 and 255 look alike; the lowest, 0, is written as a blank. Painted
    // in a colour they leave the cell all colour 0, so they read back as a blank as well.
    ASSERT_EQ(font8x8()[0xFF], font8x8()[0x00]);
    Display display = pixel_display();
    paint(display, 1, 1, 0x10, 2);
    paint(display, 1, 2, 255, 7);
    paint(display, 1, 3, 'k', 7);
    EXPECT_EQ(line_of(text_dump(display), 1), "\xE2\x96\xBA k");  // U+25BA, blank, k
}

TEST(HeadlessTextDump, CellsThatShowNoGlyphAreTheReplacementCharacter) {
    const std::string replacement = "\xEF\xBF\xBD";
    Display display = pixel_display();
    // A glyph in two colours.
    paint(display, 3, 1, 'A', 14);
    display.set_pixel(3, 16, 13);
    ASSERT_NE(font8x8()['A'][0] & 0x10, 0);
    // A pattern no glyph has: one pixel in the corner.
    display.set_pixel(15, 16, 5);
    // A glyph shifted by one pixel row: the cell shows no glyph, and the cell below is hit too.
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const bool set = (font8x8()['H'][static_cast<std::size_t>(y)] & (0x80 >> x)) != 0;
            display.set_pixel(16 + x, 17 + y, set ? 10 : 0);
        }
    }
    const std::string dump = text_dump(display);
    EXPECT_EQ(line_of(dump, 3), replacement + replacement + replacement);
    // The shifted H's bottom row (all blank in the font) leaves row 4 untouched.
    EXPECT_EQ(line_of(dump, 4), "");
}

}  // namespace
}  // namespace quinzelot
