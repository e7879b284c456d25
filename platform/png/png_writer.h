#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/frame_image.h"

namespace quinzelot {

// A PNG file's bytes, or what kept libpng from making them.
struct PngBytes {
    std::vector<std::uint8_t> bytes;
    std::string error;  // empty on success
};

// Encodes `image` as an 8-bit RGB PNG with fixed compression settings and no time chunk, so the
// same picture always gives the same bytes.
PngBytes encode_png(const FrameImage& image);

}  // namespace quinzelot
