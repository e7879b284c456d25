/*
 * Scales a game image into a 32-bit window surface, redrawing just the picture rows that a changed
 * band of image rows touches. For each axis a table of taps says which image pixel a picture pixel
 * shows and how much of the following one is mixed in. Drawing first brings those tables up to
 * date with the sizes, then finds the affected picture rows, scales the needed image rows across,
 * blends two of them where a boundary calls for it, and stores the result in the surface's own
 * pixel layout. Intermediate pixels are 0xRRGGBB throughout; the layout matters only in the last
 * step.
 */
#include "platform/sdl/picture_scaler.h"

#include <cstring>

namespace quinzelot {
namespace {

// Weights are fractions of 256, so that dividing by the whole is a shift by 8.
constexpr int kWholeWeight = 256;

// Leaves the top byte zero, which lets store_row OR the opaque bits in without masking.
std::uint32_t packed(const Rgb& rgb) {
    return (std::uint32_t{rgb.r} << 16) | (std::uint32_t{rgb.g} << 8) | std::uint32_t{rgb.b};
}

// `next_weight` 256ths of `next` and the rest of `first`, rounded, for each component of two
// 0xRRGGBB pixels at once: red and blue in one product, green in another.
std::uint32_t blend(std::uint32_t first, std::uint32_t next, int next_weight) {
    // May be anything from 0 to 256; at either end one of the two pixels comes through unchanged.
    const auto weight = static_cast<std::uint32_t>(next_weight);
    const std::uint32_t keep = kWholeWeight - weight;
    // The two weights add up to 256, so blue reaches at most 255 * 256 + 128 = 65408 and cannot
    // carry into red, while red still fits the top 16 bits. The added 0x80 in each component
    // rounds to nearest: blue 0 and 255 at weight 128 give (32640 + 128) >> 8 = 128.
    const std::uint32_t red_blue =
        ((first & 0xFF00FFu) * keep + (next & 0xFF00FFu) * weight + 0x800080u) >> 8;
    const std::uint32_t green =
        ((first & 0xFF00u) * keep + (next & 0xFF00u) * weight + 0x8000u) >> 8;
    return (red_blue & 0xFF00FFu) | (green & 0xFF00u);
}

// Whether the surface holds 0xRRGGBB as it is, as nearly every window's does.
bool holds_packed_rgb(const PixelLayout& layout) {
    return layout.red_shift == 16 && layout.green_shift == 8 && layout.blue_shift == 0 &&
           layout.red_loss == 0 && layout.green_loss == 0 && layout.blue_loss == 0;
}

void store_row(const std::uint32_t* rgb, std::uint32_t* out, int width, const PixelLayout& layout) {
    if (holds_packed_rgb(layout)) {
        for (int x = 0; x < width; ++x) {
            out[x] = rgb[x] | layout.opaque;
        }
        return;
    }
    for (int x = 0; x < width; ++x) {
        const std::uint32_t pixel = rgb[x];
        // Each component first loses the low bits the surface has no room for, then moves to its
        // place; the shifts group from the left, so the order is loss, then position. With no
        // losses, red at shift 0 and blue at shift 16, 0x112233 is stored as 0x332211 plus the
        // opaque bits.
        out[x] = (((pixel >> 16) & 0xFFu) >> layout.red_loss << layout.red_shift) |
                 (((pixel >> 8) & 0xFFu) >> layout.green_loss << layout.green_shift) |
                 ((pixel & 0xFFu) >> layout.blue_loss << layout.blue_shift) | layout.opaque;
    }
}

// The pitch counts 32-bit pixels, not bytes, because it is added to a pixel pointer. It is widened
// before the multiplication so that the offset is computed at pointer width.
std::uint32_t* surface_row(const SurfacePixels& surface, int y) {
    return surface.pixels + static_cast<std::ptrdiff_t>(y) * surface.pitch;
}

// The last image row that picture row `tap` shows any of.
int last_row_shown(const ScalerTap& tap) {
    return tap.source + (tap.next_weight > 0 ? 1 : 0);
}

}  // namespace

std::vector<ScalerTap> scaler_taps(int image_length, int picture_length, Scaler scaler) {
    std::vector<ScalerTap> taps(static_cast<std::size_t>(picture_length));
    // Sharp relies on a picture pixel covering no more than one image pixel, so that two
    // neighbours are enough; a smaller picture would break that.
    const bool sharp = scaler == Scaler::sharp && picture_length >= image_length;
    for (int p = 0; p < picture_length; ++p) {
        ScalerTap& tap = taps[static_cast<std::size_t>(p)];
        if (!sharp) {
            tap.source =
                static_cast<int>(static_cast<long long>(p) * image_length / picture_length);
            continue;
        }
        // In units of 1/picture_length image pixels, picture pixel p covers [left, right), and
        // right - left = image_length is at most one image pixel.
        const long long left = static_cast<long long>(p) * image_length;
        const long long right = left + image_length;
        tap.source = static_cast<int>(left / picture_length);
        // Where the next image pixel begins, in the same units. Scaling 200 to 500, picture pixel
        // 2 covers [400, 600) and the boundary is at 500, so source is 0 and the weight is (100 *
        // 256 + 100) / 200 = 128, an even mix. The last picture pixel ends exactly on its boundary
        // and gets no weight, so source + 1 never runs past the image.
        const long long boundary = static_cast<long long>(tap.source + 1) * picture_length;
        if (right > boundary) {
            tap.next_weight = static_cast<int>(
                ((right - boundary) * kWholeWeight + image_length / 2) / image_length);
        }
    }
    return taps;
}

void PictureScaler::fit(Size image, Size picture) {
    // The scaler is fixed at construction, so the two sizes alone decide whether the tables still
    // hold.
    if (image == m_image && picture == m_picture) {
        return;
    }
    m_image = image;
    m_picture = picture;
    m_columns = scaler_taps(image.width, picture.width, m_scaler);
    m_rows = scaler_taps(image.height, picture.height, m_scaler);
    for (std::vector<std::uint32_t>& row : m_scaled) {
        row.resize(static_cast<std::size_t>(picture.width));
    }
    m_blended.resize(static_cast<std::size_t>(picture.width));
}

// The pointer stays good until the same slot is asked for a different row or the picture size
// changes. A row already in its slot is returned without rescaling, which pays off when a row
// blended in as the next one becomes the source of the picture rows below.
const std::uint32_t* PictureScaler::scaled_row(const FrameImage& image, int row, int slot) {
    std::vector<std::uint32_t>& out = m_scaled[slot];
    if (m_scaled_row[slot] == row) {
        return out.data();
    }
    const Rgb* in =
        &image.pixels[static_cast<std::size_t>(row) * static_cast<std::size_t>(image.width)];
    for (std::size_t x = 0; x < m_columns.size(); ++x) {
        const ScalerTap& tap = m_columns[x];
        const std::uint32_t shown = packed(in[tap.source]);
        // The pixel after the source is read only when it has a weight, which keeps the last
        // column inside the image row.
        out[x] = tap.next_weight == 0 ? shown
                                      : blend(shown, packed(in[tap.source + 1]), tap.next_weight);
    }
    m_scaled_row[slot] = row;
    return out.data();
}

Rect PictureScaler::draw_rows(SurfacePixels surface, const FrameImage& image, Rect picture,
                              RowBand band) {
    fit(Size{image.width, image.height}, Size{picture.width, picture.height});
    // The image may have changed since the last drawing.
    m_scaled_row[0] = m_scaled_row[1] = -1;
    int top = 0;
    // Both scans depend on the taps never going backwards down the picture, so the affected rows
    // form one unbroken run. With 200 image rows on 500 and a band from 1 up to but not including
    // 2, top stops at 2, the row that blends 0 and 1, and bottom at 5, the first row showing image
    // row 2.
    while (top < picture.height &&
           last_row_shown(m_rows[static_cast<std::size_t>(top)]) < band.first) {
        ++top;
    }
    int bottom = top;
    while (bottom < picture.height && m_rows[static_cast<std::size_t>(bottom)].source < band.end) {
        ++bottom;
    }
    for (int y = top; y < bottom; ++y) {
        const ScalerTap& tap = m_rows[static_cast<std::size_t>(y)];
        std::uint32_t* out = surface_row(surface, picture.y + y) + picture.x;
        // The test y > top matters: the row above the first one was not drawn in this call and may
        // hold older pixels.
        if (y > top && tap == m_rows[static_cast<std::size_t>(y - 1)]) {
            // The same image rows as the surface row above: a copy of it.
            std::memcpy(out, surface_row(surface, picture.y + y - 1) + picture.x,
                        static_cast<std::size_t>(picture.width) * sizeof(std::uint32_t));
            continue;
        }
        // Rows r and r + 1 always fall in different slots.
        const std::uint32_t* shown = scaled_row(image, tap.source, tap.source % 2);
        if (tap.next_weight != 0) {
            // Goes to the other slot, so `shown` still points at intact pixels while the two are
            // mixed.
            const std::uint32_t* next = scaled_row(image, tap.source + 1, (tap.source + 1) % 2);
            for (std::size_t x = 0; x < m_blended.size(); ++x) {
                m_blended[x] = blend(shown[x], next[x], tap.next_weight);
            }
            shown = m_blended.data();
        }
        store_row(shown, out, picture.width, surface.layout);
    }
    return Rect{picture.x, picture.y + top, picture.width, bottom - top};
}

}  // namespace quinzelot
