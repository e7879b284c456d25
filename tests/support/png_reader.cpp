/*
 * Decodes a PNG through libpng's simplified API in two steps, reading the header for the size and
 * then the pixels into a buffer of that size.
 */
#include "support/png_reader.h"

#include <png.h>

#include <cstring>

namespace quinzelot::testing {

bool read_png(const std::string& path, FrameImage& image) {
    image = {};
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&png, path.c_str()) == 0) {
        return false;
    }
    png.format = PNG_FORMAT_RGB;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.pixels.resize(static_cast<std::size_t>(image.width) *
                        static_cast<std::size_t>(image.height));
    // A row stride of 0 means rows packed without padding, matching the width times height pixels
    // allocated.
    if (png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr) == 0) {
        png_image_free(&png);
        image = {};
        return false;
    }
    return true;
}

}  // namespace quinzelot::testing
