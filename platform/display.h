#pragma once

#include <array>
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

    TextCell& cell(int row, int column) { return cells[(row - 1) * text_columns + (column - 1)]; }
    const TextCell& cell(int row, int column) const {
        return cells[(row - 1) * text_columns + (column - 1)];
    }
    std::uint8_t& pixel(int x, int y) { return pixels[y * kPixelWidth + x]; }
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
