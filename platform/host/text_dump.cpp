/*
 * Turns the screen into lines of UTF-8 text. Text modes map each cell's code straight to a
 * character; in the pixel mode each cell is first reduced to a one-colour bitmap, which is looked
 * up in a table built from the font, and the code found there takes the same mapping. Rows are
 * gathered as whole characters, so that trailing blanks can be trimmed before encoding.
 */
#include "platform/host/text_dump.h"

#include <algorithm>
#include <unordered_map>

#include "platform/host/cp437.h"
#include "platform/seam/font8x8.h"

namespace quinzelot {
namespace {

constexpr int kCellPixels = 8;
constexpr char32_t kNoGlyph = 0xFFFD;

// An 8 x 8 bitmap packed into 64 bits, the top row in the high byte.
std::uint64_t packed(const Glyph& rows) {
    std::uint64_t bits = 0;
    for (const std::uint8_t row : rows) {
        bits = bits << 8 | row;
    }
    return bits;
}

// Every bitmap of the font with the lowest code that shows it.
std::unordered_map<std::uint64_t, std::uint8_t> build_lowest_code_by_bitmap() {
    std::unordered_map<std::uint64_t, std::uint8_t> map;
    for (int code = 0; code < 256; ++code) {
        // try_emplace leaves an existing entry alone, so with codes taken in rising order the
        // lowest one keeps a shared bitmap.
        map.try_emplace(packed(font8x8()[static_cast<std::size_t>(code)]),
                        static_cast<std::uint8_t>(code));
    }
    return map;
}

const std::unordered_map<std::uint64_t, std::uint8_t>& lowest_code_by_bitmap() {
    // Built on the first call and shared by later ones.
    static const std::unordered_map<std::uint64_t, std::uint8_t> kMap =
        build_lowest_code_by_bitmap();
    return kMap;
}

char32_t read_back_cell(const Display& display, int row, int column) {
    Glyph bitmap{};
    std::uint8_t colour = 0;
    for (int y = 0; y < kCellPixels; ++y) {
        for (int x = 0; x < kCellPixels; ++x) {
            // Rows and columns count from 1 and pixels from 0: row 2, column 3 starts at x = 16, y
            // = 8.
            const std::uint8_t pixel =
                display.pixel((column - 1) * kCellPixels + x, (row - 1) * kCellPixels + y);
            if (pixel == 0) {
                continue;
            }
            if (colour != 0 && pixel != colour) {
                return kNoGlyph;
            }
            colour = pixel;
            // The leftmost pixel is the high bit: x = 0 sets 0x80 and x = 7 sets 0x01.
            bitmap[static_cast<std::size_t>(y)] |= static_cast<std::uint8_t>(0x80 >> x);
        }
    }
    const auto& map = lowest_code_by_bitmap();
    const auto found = map.find(packed(bitmap));
    return found == map.end() ? kNoGlyph : cp437_glyph_to_unicode(found->second);
}

void append_row(std::u32string& row, std::string& out) {
    // The reverse search stops at the last character that is not a blank, and base() points just
    // past it. In a row of blanks it reaches rend(), whose base() is begin(), so the whole row
    // goes and only the newline is written.
    const auto last = std::find_if(row.rbegin(), row.rend(), [](char32_t c) { return c != U' '; });
    row.erase(last.base(), row.end());
    for (const char32_t character : row) {
        append_utf8(out, character);
    }
    out.push_back('\n');
}

}  // namespace

std::string text_dump(const Display& display) {
    std::string out;
    std::u32string row;
    const bool pixels = display.mode == ScreenMode::pixels;
    const int columns = pixels ? kPixelWidth / kCellPixels : display.text_columns;
    const int rows = pixels ? kPixelHeight / kCellPixels : display.text_rows;
    for (int r = 1; r <= rows; ++r) {
        row.clear();
        for (int c = 1; c <= columns; ++c) {
            row.push_back(pixels ? read_back_cell(display, r, c)
                                 : cp437_glyph_to_unicode(display.cell(r, c).code));
        }
        append_row(row, out);
    }
    return out;
}

}  // namespace quinzelot
