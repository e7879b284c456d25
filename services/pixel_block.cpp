/*
 * Converts between the screen's one byte per pixel and a stored block of four bit planes per row
 * behind a four-byte size header. Storing splits each colour into its bits; combining reads the
 * size back from the header, rebuilds each colour and merges it with the screen by the chosen
 * action. Both directions must agree on the row layout, and neither checks bounds, so callers
 * check the rectangle and the block length first.
 */
#include "services/pixel_block.h"

#include <algorithm>

namespace quinzelot {
namespace {

constexpr int kPlanes = 4;

int plane_row_bytes(int width) {
    // Rounds up to whole bytes: 8 pixels take 1 byte, 9 take 2.
    return (width + 7) / 8;
}

std::uint8_t combined(std::uint8_t screen, std::uint8_t stored, BlockAction action) {
    switch (action) {
        case kBlockOr:
            return screen | stored;
        case kBlockAnd:
            return screen & stored;
        case kBlockInverse:
            // Stored colours are built from four bits, so the result stays within 0..15.
            return static_cast<std::uint8_t>(15 - stored);
        case kBlockReplace:
            return stored;
        case kBlockExclusiveOr:
            return screen ^ stored;
    }
    return screen;
}

}  // namespace

BlockSize read_block_size(std::span<const std::uint8_t> block) {
    return {block[0] | (block[1] << 8), block[2] | (block[3] << 8)};
}

void store_pixel_block(const Display& display, BlockRect rect, std::span<std::uint8_t> block) {
    // The loops below only set bits, so zeros must be in place first; the unused low bits of a
    // row's last byte stay zero too.
    std::fill(block.begin(), block.end(), std::uint8_t{0});
    block[0] = static_cast<std::uint8_t>(rect.width & 0xFF);
    block[1] = static_cast<std::uint8_t>(rect.width >> 8);
    block[2] = static_cast<std::uint8_t>(rect.height & 0xFF);
    block[3] = static_cast<std::uint8_t>(rect.height >> 8);
    const int row_bytes = plane_row_bytes(rect.width);
    std::size_t row_start = kBlockHeaderBytes;
    for (int row = 0; row < rect.height; ++row) {
        const std::uint8_t* pixels = &display.pixel_row(rect.top + row)[rect.left];
        for (int column = 0; column < rect.width; ++column) {
            // The leftmost pixel is the highest bit. In a block 10 wide, a plane row is 2 bytes,
            // so column 9 of plane 2 is bit 0x40 of the byte at row_start + 5.
            const auto bit = static_cast<std::uint8_t>(0x80 >> (column % 8));
            for (int plane = 0; plane < kPlanes; ++plane) {
                if ((pixels[column] >> plane) & 1) {
                    block[row_start + plane * row_bytes + column / 8] |= bit;
                }
            }
        }
        row_start += static_cast<std::size_t>(kPlanes * row_bytes);
    }
}

void combine_pixel_block(Display& display, int left, int top, std::span<const std::uint8_t> block,
                         BlockAction action) {
    const BlockSize size = read_block_size(block);
    const int row_bytes = plane_row_bytes(size.width);
    std::size_t row_start = kBlockHeaderBytes;
    for (int row = 0; row < size.height; ++row) {
        const std::span<std::uint8_t> pixels =
            display.pixels_for_writing(top + row, left, left + size.width);
        for (int column = 0; column < size.width; ++column) {
            const int shift = 7 - column % 8;
            std::uint8_t stored = 0;
            for (int plane = 0; plane < kPlanes; ++plane) {
                const std::uint8_t byte = block[row_start + plane * row_bytes + column / 8];
                stored |= static_cast<std::uint8_t>(((byte >> shift) & 1) << plane);
            }
            std::uint8_t& pixel = pixels[static_cast<std::size_t>(column)];
            pixel = combined(pixel, stored, action);
        }
        row_start += static_cast<std::size_t>(kPlanes * row_bytes);
    }
}

}  // namespace quinzelot
