#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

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

// A stretch of one row of the pixel screen that a writer reached: columns [first_column,
// end_column) of `row`.
struct PixelSpan {
    std::int16_t row = 0;
    std::int16_t first_column = 0;
    std::int16_t end_column = 0;
};

using PixelGrid = std::array<std::uint8_t, kPixelWidth * kPixelHeight>;

struct Display {
    ScreenMode mode = ScreenMode::text;
    int text_columns = kTextColumns;
    int text_rows = kTextRows;
    std::array<TextCell, kTextColumns * kTextRows> cells{};
    TextCursor cursor;

    // Everything the display shows but its pixel screen, for a copy that keeps its own pixels.
    void copy_all_but_pixels_from(const Display& other) {
        mode = other.mode;
        text_columns = other.text_columns;
        text_rows = other.text_rows;
        cells = other.cells;
        cursor = other.cursor;
    }

    bool shows_the_same_but_pixels_as(const Display& other) const {
        const auto same_cell = [](const TextCell& a, const TextCell& b) {
            return a.code == b.code && a.attribute == b.attribute;
        };
        return mode == other.mode && text_columns == other.text_columns &&
               text_rows == other.text_rows &&
               std::equal(cells.begin(), cells.end(), other.cells.begin(), same_cell) &&
               cursor.visible == other.cursor.visible && cursor.shape == other.cursor.shape &&
               cursor.row == other.cursor.row && cursor.column == other.cursor.column;
    }

    TextCell& cell(int row, int column) { return cells[(row - 1) * text_columns + (column - 1)]; }
    const TextCell& cell(int row, int column) const {
        return cells[(row - 1) * text_columns + (column - 1)];
    }

    // The pixel screen: one colour index 0..15 per pixel, row 0 first. It is written only
    // through the functions below, each of which logs the spans it writes, so that a frame
    // composer looks at only what changed: the game draws and erases its gun within
    // microseconds on every idle pass, and looking at the whole screen at every step to catch
    // that would cost the idle loop dearly.
    std::uint8_t pixel(int x, int y) const { return m_pixels[index_of(x, y)]; }
    std::span<const std::uint8_t, kPixelWidth> pixel_row(int y) const {
        return std::span<const std::uint8_t, kPixelWidth>(&m_pixels[index_of(0, y)], kPixelWidth);
    }
    const PixelGrid& pixel_screen() const { return m_pixels; }

    void set_pixel(int x, int y, std::uint8_t colour) {
        log_write(y, x, x + 1);
        m_pixels[index_of(x, y)] = colour;
    }
    // Columns [first_column, end_column) of row y, to be written at once (before the next
    // write of the screen or look at its log).
    std::span<std::uint8_t> pixels_for_writing(int y, int first_column, int end_column) {
        log_write(y, first_column, end_column);
        return {&m_pixels[index_of(first_column, y)],
                static_cast<std::size_t>(end_column - first_column)};
    }
    void fill_pixels(int first_row, int end_row, std::uint8_t colour) {
        for (int y = first_row; y < end_row; ++y) {
            const std::span<std::uint8_t> row = pixels_for_writing(y, 0, kPixelWidth);
            std::fill(row.begin(), row.end(), colour);
        }
    }
    void fill_pixels(std::uint8_t colour) { fill_pixels(0, kPixelHeight, colour); }
    // Rows [first_row, end_row) copied to start at row `to_row`, as a scroll moves them.
    void move_pixel_rows(int first_row, int end_row, int to_row) {
        for (int y = to_row; y < to_row + (end_row - first_row); ++y) {
            log_write(y, 0, kPixelWidth);
        }
        std::copy(&m_pixels[index_of(0, first_row)],
                  &m_pixels[index_of(0, first_row)] + (end_row - first_row) * kPixelWidth,
                  &m_pixels[index_of(0, to_row)]);
    }

    // How many spans were ever written. A reader keeps the figure it has seen and asks for the
    // spans written since.
    std::uint64_t pixel_writes() const { return m_pixel_writes; }
    // Calls visit(PixelSpan) for each span written since `seen`, oldest first; false when the
    // log no longer holds them all (then any pixel may have changed, and nothing was visited).
    template <class Visit>
    bool visit_pixel_writes_since(std::uint64_t seen, Visit visit) const {
        if (m_pixel_writes - seen > kPixelLogLength) {
            return false;
        }
        for (std::uint64_t n = seen; n < m_pixel_writes; ++n) {
            visit(m_pixel_log[n % kPixelLogLength]);
        }
        return true;
    }

  private:
    // Enough for the spans of a few steps of drawing; a whole-screen change overruns it, and
    // its readers then look at every row, as they would have to anyway.
    static constexpr std::size_t kPixelLogLength = 256;

    static std::size_t index_of(int x, int y) {
        return static_cast<std::size_t>(y * kPixelWidth + x);
    }
    void log_write(int y, int first_column, int end_column) {
        m_pixel_log[m_pixel_writes % kPixelLogLength] = {static_cast<std::int16_t>(y),
                                                         static_cast<std::int16_t>(first_column),
                                                         static_cast<std::int16_t>(end_column)};
        ++m_pixel_writes;
    }

    PixelGrid m_pixels{};
    std::array<PixelSpan, kPixelLogLength> m_pixel_log{};
    std::uint64_t m_pixel_writes = 0;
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
