#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace quinzelot {

// The PC's display as the services leave it: the text screen's cells, the pixel screen of the
// 320 x 200 16-colour mode, and the text cursor. The platform only reads it.
enum class ScreenMode : std::uint8_t { text = 0, pixels = 7 };

struct TextCell {
    std::uint8_t code = 32;
    std::uint8_t attribute = 0x07;
};

enum class CursorShape : std::uint8_t { underline, lower_half };

struct TextCursor {
    bool visible = false;
    CursorShape shape = CursorShape::underline;
    int row = 1;     // 1-based
    int column = 1;  // 1-based
};

inline constexpr int kTextColumns = 80;
inline constexpr int kTextRows = 25;
inline constexpr int kPixelWidth = 320;
inline constexpr int kPixelHeight = 200;

struct Display {
    ScreenMode mode = ScreenMode::text;
    int text_columns = kTextColumns;
    int text_rows = kTextRows;
    std::array<TextCell, kTextColumns * kTextRows> cells{};
    // One colour index 0..15 per pixel, row 0 first.
    std::array<std::uint8_t, kPixelWidth * kPixelHeight> pixels{};
    TextCursor cursor;
    // How often pixels were reached for writing through pixel(), in all and per row. A frame
    // composer compares them with what it saw last, so that it looks only at the rows that may
    // have changed: the game draws and erases its gun within microseconds on every idle pass,
    // and copying the whole screen at every step to catch that would cost the idle loop dearly.
    std::uint32_t pixel_writes = 0;
    std::array<std::uint32_t, kPixelHeight> row_writes{};

    TextCell& cell(int row, int column) { return cells[(row - 1) * text_columns + (column - 1)]; }
    const TextCell& cell(int row, int column) const {
        return cells[(row - 1) * text_columns + (column - 1)];
    }
    // The pixel for writing; counts as a write of row y. A pointer taken from it may be moved
    // along row y only. (Writes that bypass it are still shown, at the end of the frame.)
    std::uint8_t& pixel(int x, int y) {
        ++pixel_writes;
        ++row_writes[static_cast<std::size_t>(y)];
        return pixels[y * kPixelWidth + x];
    }
    std::uint8_t pixel(int x, int y) const { return pixels[y * kPixelWidth + x]; }
};

// RGB of the 16 colour indices of the standard palette.
struct Rgb {
    std::uint8_t r, g, b;
};
inline constexpr std::array<Rgb, 16> kPalette{{{0, 0, 0},
                                               {0, 0, 170},
                                               {0, 170, 0},
                                               {0, 170, 170},
                                               {170, 0, 0},
                                               {170, 0, 170},
                                               {170, 85, 0},
                                               {170, 170, 170},
                                               {85, 85, 85},
                                               {85, 85, 255},
                                               {85, 255, 85},
                                               {85, 255, 255},
                                               {255, 85, 85},
                                               {255, 85, 255},
                                               {255, 255, 85},
                                               {255, 255, 255}}};

}  // namespace quinzelot
