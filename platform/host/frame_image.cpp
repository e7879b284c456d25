/*
 * Turns the display's palette indices, or its character cells, into RGB pixels. A full draw sizes
 * the picture and then runs the same row-band routine that a partial redraw calls directly, so
 * both give the same pixels. The band routines write by index and never resize, so the picture
 * must already have the right size for the screen mode. Text rows and columns count from 1, image
 * rows from 0.
 */
#include "platform/host/frame_image.h"

#include <algorithm>

#include "platform/seam/font8x8.h"

namespace quinzelot {
namespace {

constexpr int kCellPixels = 8;

void render_pixels(const Display& display, FrameImage& out) {
    out.width = kPixelWidth;
    out.height = kPixelHeight;
    out.pixels.resize(static_cast<std::size_t>(kPixelWidth * kPixelHeight));
    render_pixel_rows(display, RowBand{0, kPixelHeight}, out);
}

// Which glyph rows the cursor covers in its cell.
bool cursor_covers(CursorShape shape, int glyph_row) {
    // With cells 8 pixels high, the underline is glyph row 7 alone; another shape fills rows 4 to
    // 7.
    return shape == CursorShape::underline ? glyph_row == kCellPixels - 1
                                           : glyph_row >= kCellPixels / 2;
}

void render_cell(const Display& display, int row, int column, BlinkPhase phase, FrameImage& out) {
    const TextCell& cell = display.cell(row, column);
    // Bits 0 to 3 pick the foreground, bits 4 to 6 the background, and bit 7 blinks. So 0x9E is
    // colour 14 on colour 1, blinking.
    const Rgb foreground = kPalette[cell.attribute & 15];
    const Rgb background = kPalette[(cell.attribute >> 4) & 7];
    const bool blinked_out = (cell.attribute & 0x80) != 0 && phase == BlinkPhase::hidden;
    const bool cursor_here = display.cursor.visible && phase == BlinkPhase::visible &&
                             display.cursor.row == row && display.cursor.column == column;
    const Glyph& glyph = font8x8()[cell.code];
    for (int y = 0; y < kCellPixels; ++y) {
        const bool cursor_row = cursor_here && cursor_covers(display.cursor.shape, y);
        Rgb* line = &out.pixels[static_cast<std::size_t>(((row - 1) * kCellPixels + y) * out.width +
                                                         (column - 1) * kCellPixels)];
        for (int x = 0; x < kCellPixels; ++x) {
            // The high bit of a glyph byte is its leftmost pixel.
            const bool lit = (glyph[static_cast<std::size_t>(y)] & (0x80 >> x)) != 0;
            line[x] = cursor_row || (lit && !blinked_out) ? foreground : background;
        }
    }
}

void render_text(const Display& display, BlinkPhase phase, FrameImage& out) {
    out.width = display.text_columns * kCellPixels;
    out.height = display.text_rows * kCellPixels;
    out.pixels.resize(static_cast<std::size_t>(out.width * out.height));
    render_text_rows(display, phase, RowBand{0, out.height}, out);
}

}  // namespace

RowBand united(RowBand a, RowBand b) {
    // An empty band must not take part in the min and max: a default 0..0 joined with 16..24 would
    // otherwise give 0..24.
    if (a.empty()) {
        return b;
    }
    if (b.empty()) {
        return a;
    }
    return RowBand{std::min(a.first, b.first), std::max(a.end, b.end)};
}

// The result is one band, so it can take in steady rows: a blinking cell in text row 2 and the
// cursor in row 5 give 8..40.
RowBand blinking_rows(const Display& display) {
    RowBand rows;
    const auto cell_rows = [](int row) {
        return RowBand{(row - 1) * kCellPixels, row * kCellPixels};
    };
    for (int row = 1; row <= display.text_rows; ++row) {
        for (int column = 1; column <= display.text_columns; ++column) {
            if ((display.cell(row, column).attribute & 0x80) != 0) {
                rows = united(rows, cell_rows(row));
                break;
            }
        }
    }
    if (display.cursor.visible) {
        rows = united(rows, cell_rows(display.cursor.row));
    }
    return rows;
}

void render_text_rows(const Display& display, BlinkPhase phase, RowBand rows, FrameImage& out) {
    // A band of 16..24 draws text row 3 alone. A band that cuts through cells has those cells
    // drawn whole.
    for (int row = rows.first / kCellPixels + 1;
         row <= display.text_rows && (row - 1) * kCellPixels < rows.end; ++row) {
        for (int column = 1; column <= display.text_columns; ++column) {
            render_cell(display, row, column, phase, out);
        }
    }
}

void render_pixel_rows(const Display& display, RowBand rows, FrameImage& out) {
    const auto first = static_cast<std::size_t>(rows.first * kPixelWidth);
    const auto end = static_cast<std::size_t>(rows.end * kPixelWidth);
    for (std::size_t i = first; i < end; ++i) {
        // The mask keeps the palette index within 0 to 15.
        out.pixels[i] = kPalette[display.pixel_screen()[i] & 15];
    }
}

// Pixel rows outside the band keep what `to` held, so the two displays match afterwards only if
// those rows agreed before.
void copy_rows(const Display& from, RowBand rows, Display& to) {
    to.copy_all_but_pixels_from(from);
    for (int y = rows.first; y < rows.end; ++y) {
        const auto row = from.pixel_row(y);
        std::copy(row.begin(), row.end(), to.pixels_for_writing(y, 0, kPixelWidth).begin());
    }
}

void render_display(const Display& display, BlinkPhase phase, FrameImage& out) {
    if (display.mode == ScreenMode::pixels) {
        render_pixels(display, out);
    } else {
        render_text(display, phase, out);
    }
}

}  // namespace quinzelot
