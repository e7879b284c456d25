#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/host/frame_image.h"

namespace quinzelot {

// How a 32-bit pixel of a window's surface holds a colour: each 8-bit component shifted right by
// its loss, then left by its shift; `opaque` is set in every pixel.
struct PixelLayout {
    int red_shift = 16;
    int green_shift = 8;
    int blue_shift = 0;
    int red_loss = 0;
    int green_loss = 0;
    int blue_loss = 0;
    std::uint32_t opaque = 0;
};

// The 32-bit pixels of a surface, row after row, `pitch` pixels apart.
struct SurfacePixels {
    std::uint32_t* pixels = nullptr;
    int pitch = 0;
    PixelLayout layout;
};

// The rows of `image` within `within` whose pixels differ from `before`, an image of the same
// size: the band from the first to the last of them, or nullopt when none does.
std::optional<RowBand> changed_rows(const FrameImage& image, const std::vector<Rgb>& before,
                                    RowBand within);
std::optional<RowBand> changed_rows(const FrameImage& image, const std::vector<Rgb>& before);

}  // namespace quinzelot
