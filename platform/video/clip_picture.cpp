/*
 * Turns a display into a picture of palette indices and writes that picture into an encoder's
 * frame in the pixel format the frame names. paint_indices comes first; its result goes to
 * write_picture and mark_changed_blocks, which both compare it with an earlier picture through
 * rows_kept and pass over equal rows. The earlier picture must have the same size, because rows
 * are found in both by the new picture's width. The colour tables are derived from kPalette on
 * first use and then kept.
 */
#include "platform/video/clip_picture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace quinzelot {
namespace {

// A palette colour by its two top bits per component: the 16 colours stay apart.
std::size_t colour_key(Rgb colour) {
    // Red takes bits 4 and 5, green 2 and 3, blue 0 and 1, so a key is 0 to 63: the colour (170,
    // 85, 0) gives 2, 1 and 0, hence 2 * 16 + 1 * 4 + 0 = 36.
    return static_cast<std::size_t>((colour.r >> 6) << 4 | (colour.g >> 6) << 2 | colour.b >> 6);
}

std::array<std::uint8_t, 64> index_of_key() {
    std::array<std::uint8_t, 64> index{};
    for (std::size_t i = 0; i < kPalette.size(); ++i) {
        // Keys that no palette colour has keep the 0 they were initialised with, so a colour with
        // such a key would be drawn as index 0.
        index[colour_key(kPalette[i])] = static_cast<std::uint8_t>(i);
    }
    return index;
}

// The palette in BT.601's limited range: Y, Cb, Cr per colour index.
struct YuvPalette {
    // Luma is stored as the byte to write, chroma as int because four values are summed before
    // they are narrowed.
    std::array<std::uint8_t, 16> y{};
    std::array<int, 16> cb{};
    std::array<int, 16> cr{};
};

YuvPalette yuv_palette() {
    YuvPalette palette;
    for (std::size_t i = 0; i < kPalette.size(); ++i) {
        const double r = kPalette[i].r / 255.0;
        const double g = kPalette[i].g / 255.0;
        const double b = kPalette[i].b / 255.0;
        // With components scaled to 0..1, black gives 16 and full white 16 + 65.481 + 128.553 +
        // 24.966 = 235, so the rounded value fits a byte. The chroma weights cancel for greys,
        // which come out at 128.
        palette.y[i] =
            static_cast<std::uint8_t>(std::lround(16.0 + 65.481 * r + 128.553 * g + 24.966 * b));
        palette.cb[i] = static_cast<int>(std::lround(128.0 - 37.797 * r - 74.203 * g + 112.0 * b));
        palette.cr[i] = static_cast<int>(std::lround(128.0 + 112.0 * r - 93.786 * g - 18.214 * b));
    }
    return palette;
}

// `count` indices from `index_at`, each `across` times into `out`. With the common counts of
// copies known, the copying is a store, not a call.
template <int across, typename IndexAt>
void expand(int count, IndexAt index_at, int copies, std::uint8_t* out) {
    // An `across` of 0 stands for a count known only at run time, taken from `copies`; otherwise
    // the inner loop has a constant length.
    const int each = across > 0 ? across : copies;
    for (int x = 0; x < count; ++x) {
        const std::uint8_t index = index_at(x);
        for (int copy = 0; copy < each; ++copy) {
            *out++ = index;
        }
    }
}

template <typename IndexAt>
void expand_by(int count, IndexAt index_at, int across, std::uint8_t* out) {
    switch (across) {
        case 1:
            expand<1>(count, index_at, across, out);
            return;
        case 2:
            expand<2>(count, index_at, across, out);
            return;
        case 4:
            expand<4>(count, index_at, across, out);
            return;
        // Other factors, such as 3 for the text mode at scale 3, take the general loop.
        default:
            expand<0>(count, index_at, across, out);
            return;
    }
}

// Writes row `y` of the display's own picture, each pixel `across` times, into `out`.
void expand_row(const Display& shown, const FrameImage& scratch, int y, int across,
                std::uint8_t* out) {
    // The pixel mode is read straight from the display, and the mask keeps each value within the
    // 16 palette entries. The text mode is read from `scratch`, which must have been rendered
    // before this call.
    if (shown.mode == ScreenMode::pixels) {
        const auto row = shown.pixel_row(y);
        expand_by(
            kPixelWidth, [&](int x) { return static_cast<std::uint8_t>(row[x] & 15); }, across,
            out);
        return;
    }
    static const std::array<std::uint8_t, 64> kIndexOfKey = index_of_key();
    const Rgb* pixels = &scratch.pixels[static_cast<std::size_t>(y * scratch.width)];
    expand_by(
        scratch.width, [&](int x) { return kIndexOfKey[colour_key(pixels[x])]; }, across, out);
}

// Whether rows [y, y + count) of `picture` are those of `before`.
bool rows_kept(const IndexPicture& picture, const IndexPicture* before, int y, int count) {
    // Without an earlier picture no row counts as kept, so callers write or mark everything.
    if (before == nullptr) {
        return false;
    }
    const auto from = static_cast<std::ptrdiff_t>(y) * picture.width;
    const auto length = static_cast<std::ptrdiff_t>(count) * picture.width;
    return std::equal(picture.indices.begin() + from, picture.indices.begin() + from + length,
                      before->indices.begin() + from);
}

void write_yuv(const IndexPicture& picture, const IndexPicture* before, AVFrame& frame) {
    static const YuvPalette kYuv = yuv_palette();
    const auto width = static_cast<std::size_t>(picture.width);
    // Two rows at a time, which share their chroma rows.
    for (int y = 0; y + 1 < picture.height; y += 2) {
        // The pair is kept or rewritten as a whole: a change in one row alters the chroma that
        // both share.
        if (rows_kept(picture, before, y, 2)) {
            continue;
        }
        const std::uint8_t* top = &picture.indices[static_cast<std::size_t>(y) * width];
        const std::uint8_t* bottom = top + width;
        for (int row = 0; row < 2; ++row) {
            const std::uint8_t* in = row == 0 ? top : bottom;
            std::uint8_t* luma =
                frame.data[0] + static_cast<std::ptrdiff_t>(y + row) * frame.linesize[0];
            for (std::size_t x = 0; x < width; ++x) {
                luma[x] = kYuv.y[in[x]];
            }
        }
        // Each chroma sample is the mean of its 2 x 2 pixels.
        std::uint8_t* cb = frame.data[1] + static_cast<std::ptrdiff_t>(y / 2) * frame.linesize[1];
        std::uint8_t* cr = frame.data[2] + static_cast<std::ptrdiff_t>(y / 2) * frame.linesize[2];
        for (std::size_t x = 0; x + 1 < width; x += 2) {
            const std::array<std::uint8_t, 4> four{top[x], top[x + 1], bottom[x], bottom[x + 1]};
            // Starting at 2 makes the division by 4 round to the nearest value: a sum of 510
            // becomes 512 / 4 = 128, where 510 / 4 would give 127.
            int cb_sum = 2;
            int cr_sum = 2;
            for (const std::uint8_t index : four) {
                cb_sum += kYuv.cb[index];
                cr_sum += kYuv.cr[index];
            }
            cb[x / 2] = static_cast<std::uint8_t>(cb_sum / 4);
            cr[x / 2] = static_cast<std::uint8_t>(cr_sum / 4);
        }
    }
}

// The picture as `bytes` per pixel, each index written by `put`.
template <int bytes, typename Put>
void write_packed(const IndexPicture& picture, const IndexPicture* before, AVFrame& frame,
                  Put put) {
    const auto width = static_cast<std::size_t>(picture.width);
    for (int y = 0; y < picture.height; ++y) {
        if (rows_kept(picture, before, y, 1)) {
            continue;
        }
        const std::uint8_t* in = &picture.indices[static_cast<std::size_t>(y) * width];
        // Each row starts from linesize, since the frame's rows may be longer than the pixels they
        // hold.
        std::uint8_t* out = frame.data[0] + static_cast<std::ptrdiff_t>(y) * frame.linesize[0];
        for (std::size_t x = 0; x < width; ++x, out += bytes) {
            put(out, kPalette[in[x]], in[x]);
        }
    }
}

}  // namespace

void paint_indices(const Display& shown, int width, int height, FrameImage& scratch,
                   IndexPicture& out) {
    // The pixel mode needs no rendering, so `scratch` is touched only in the other case.
    int source_width = kPixelWidth;
    int source_height = kPixelHeight;
    if (shown.mode != ScreenMode::pixels) {
        render_display(shown, BlinkPhase::visible, scratch);
        source_width = scratch.width;
        source_height = scratch.height;
    }
    out.width = width;
    out.height = height;
    out.indices.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    // Whole-number factors: a 1280 x 400 clip takes the 320 x 200 pixel mode 4 across and 2 down,
    // and a 640 x 200 text picture 2 and 2. A size that is no multiple would leave indices at the
    // edges unpainted.
    const int across = width / source_width;
    const int down = height / source_height;
    for (int y = 0; y < source_height; ++y) {
        std::uint8_t* first = &out.indices[static_cast<std::size_t>(y * down * width)];
        expand_row(shown, scratch, y, across, first);
        // The expanded row is copied for the remaining lines of its block, so the colour lookup
        // runs once per source row.
        for (int copy = 1; copy < down; ++copy) {
            std::memcpy(first + static_cast<std::size_t>(copy * width), first,
                        static_cast<std::size_t>(width));
        }
    }
}

void write_picture(const IndexPicture& picture, const IndexPicture* before, AVFrame& frame) {
    // The frame's own format picks the writer; with a format not listed the frame is left
    // untouched.
    switch (frame.format) {
        case AV_PIX_FMT_YUV420P:
            write_yuv(picture, before, frame);
            return;
        case AV_PIX_FMT_BGR0:
            write_packed<4>(picture, before, frame,
                            [](std::uint8_t* out, Rgb colour, std::uint8_t) {
                                out[0] = colour.b;
                                out[1] = colour.g;
                                out[2] = colour.r;
                                out[3] = 0;
                            });
            return;
        case AV_PIX_FMT_RGB24:
            write_packed<3>(picture, before, frame,
                            [](std::uint8_t* out, Rgb colour, std::uint8_t) {
                                out[0] = colour.r;
                                out[1] = colour.g;
                                out[2] = colour.b;
                            });
            return;
        case AV_PIX_FMT_PAL8: {
            write_packed<1>(picture, before, frame,
                            [](std::uint8_t* out, Rgb, std::uint8_t index) { out[0] = index; });
            // PAL8 keeps its colour table in the second plane, as 32-bit words with alpha on top:
            // (170, 0, 0) becomes 0xffaa0000. It is written on every call, even when all rows are
            // kept.
            auto* palette = reinterpret_cast<std::uint32_t*>(frame.data[1]);
            for (std::size_t i = 0; i < kPalette.size(); ++i) {
                palette[i] = 0xff000000u | std::uint32_t{kPalette[i].r} << 16 |
                             std::uint32_t{kPalette[i].g} << 8 | kPalette[i].b;
            }
            return;
        }
        default:
            return;
    }
}

void mark_changed_blocks(const IndexPicture& picture, const IndexPicture* before, int block,
                         std::vector<std::uint8_t>& changed) {
    // Rounded up so that a partial block at the edge has a mark too: 640 x 200 in blocks of 16
    // gives 40 columns and 13 rows, 520 marks.
    const int columns = (picture.width + block - 1) / block;
    const int rows = (picture.height + block - 1) / block;
    // Resizing to the same size clears nothing, so marks gather over several calls until the
    // caller resets them; bytes newly added start at 0.
    changed.resize(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows));
    for (int y = 0; y < picture.height; ++y) {
        if (rows_kept(picture, before, y, 1)) {
            continue;
        }
        const auto row = static_cast<std::ptrdiff_t>(y) * picture.width;
        std::uint8_t* marks = &changed[static_cast<std::size_t>(y / block * columns)];
        for (int column = 0; column < columns; ++column) {
            const std::ptrdiff_t from = row + column * block;
            // The last column may be narrower than a block, so its end is cut to the picture's
            // width.
            const std::ptrdiff_t to = row + std::min((column + 1) * block, picture.width);
            // A block is compared one pixel line at a time, so the result is or-ed in: an equal
            // line must not erase the mark an earlier line set.
            marks[column] |= before == nullptr || !std::equal(picture.indices.begin() + from,
                                                              picture.indices.begin() + to,
                                                              before->indices.begin() + from);
        }
    }
}

}  // namespace quinzelot
