#pragma once

#include <cstdint>
#include <vector>

#include "platform/host/frame_image.h"
#include "platform/seam/display.h"

extern "C" {
#include <libavutil/frame.h>
}

namespace quinzelot {

// A picture of the display at a clip's size, as the indices of its palette colours: each of the
// game's pixels a block of whole pixels (two across in the pixel mode, to match the text mode's
// 640 pixels). Every colour the display shows is a palette colour, so the kinds of picture the
// encoders take are written from it by table, with no colour conversion to round.
struct IndexPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> indices;

    friend bool operator==(const IndexPicture&, const IndexPicture&) = default;
};

// Paints `shown` (the blinking text visible, as the frame dumps draw it) into `out`, of `width` x
// `height` pixels: whole multiples of the display's own. `scratch` holds the text mode's
// rendering.
void paint_indices(const Display& shown, int width, int height, FrameImage& scratch,
                   IndexPicture& out);

// Writes `picture` into `frame`, of its size, as YUV 4:2:0 (BT.601, limited range), BGR0, RGB24
// or PAL8 with the palette. Where `before` (or nullptr) is the picture the frame holds, the rows
// they share are left as they are.
void write_picture(const IndexPicture& picture, const IndexPicture* before, AVFrame& frame);

// Marks in `changed`, a byte per block of `block` x `block` pixels row by row (sized to the
// picture's blocks), the blocks where `picture` differs from `before`, or every block where
// `before` is nullptr. The marks already there stay.
void mark_changed_blocks(const IndexPicture& picture, const IndexPicture* before, int block,
                         std::vector<std::uint8_t>& changed);

}  // namespace quinzelot
