#pragma once

#include <cstdint>
#include <span>

#include "platform/seam/display.h"
#include "services/drawing_codes.h"

namespace quinzelot {

// A rectangle of the screen, all of it on the screen.
struct BlockRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

inline constexpr std::size_t kBlockHeaderBytes = 4;

// Bytes a stored block of `width` x `height` pixels takes, its header included: per row four
// plane rows of ceil(width / 8) bytes each.
constexpr std::int64_t pixel_block_bytes(std::int64_t width, std::int64_t height) {
    return static_cast<std::int64_t>(kBlockHeaderBytes) + 4 * height * ((width + 7) / 8);
}

// The width and height in a stored block's header (two little-endian words); `block` holds at
// least the header.
struct BlockSize {
    int width;
    int height;
};
BlockSize read_block_size(std::span<const std::uint8_t> block);

// Writes the header and the plane rows of `rect` into `block`, which is exactly as long as the
// stored block.
void store_pixel_block(const Display& display, BlockRect rect, std::span<std::uint8_t> block);

// Combines every pixel of the stored block with the screen from (left, top) on; the block's
// rectangle is on the screen and `block` holds all its bytes.
void combine_pixel_block(Display& display, int left, int top, std::span<const std::uint8_t> block,
                         BlockAction action);

}  // namespace quinzelot
