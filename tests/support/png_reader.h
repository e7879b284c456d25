#pragma once

#include <string>

#include "platform/host/frame_image.h"

namespace quinzelot::testing {

// Decodes the PNG file at `path` into 8-bit RGB pixels; false (and `image` empty) if it is not
// a PNG libpng can read.
bool read_png(const std::string& path, FrameImage& image);

}  // namespace quinzelot::testing
