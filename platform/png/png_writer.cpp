#include "platform/png/png_writer.h"

#include <png.h>

#include <csetjmp>
#include <new>

namespace quinzelot {
namespace {

// libpng's error handler must not return: it keeps the message and jumps back to encode_rows.
[[noreturn]] void keep_error_and_jump(png_structp png, png_const_charp message) {
    auto* error = static_cast<std::string*>(png_get_error_ptr(png));
    try {
        *error = message;
    } catch (const std::bad_alloc&) {
        // The empty message is replaced by a generic one below.
    }
    png_longjmp(png, 1);
}

void ignore_warning(png_structp /*png*/, png_const_charp /*message*/) {}

void append_to_buffer(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    try {
        out->insert(out->end(), data, data + length);
    } catch (const std::bad_alloc&) {
        png_error(png, "out of memory");
    }
}

void no_flush(png_structp /*png*/) {}

// Holds no object with a destructor between setjmp and the calls that may jump back to it, so
// the jump skips nothing that needs cleaning up.
bool encode_rows(png_structp png, png_infop info, const FrameImage& image, png_bytepp rows,
                 std::vector<std::uint8_t>* out) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_set_write_fn(png, out, append_to_buffer, no_flush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
                 static_cast<png_uint_32>(image.height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 9);
    png_set_compression_mem_level(png, 8);
    png_set_compression_window_bits(png, 15);
    png_set_compression_strategy(png, 0);  // Z_DEFAULT_STRATEGY
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

PngBytes encode_png(const FrameImage& image) {
    static_assert(sizeof(Rgb) == 3, "rows are handed to libpng as packed RGB triples");
    PngBytes result;
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() !=
            static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height)) {
        result.error = "the picture has no pixels or the wrong number of them";
        return result;
    }
    std::vector<png_bytep> rows(static_cast<std::size_t>(image.height));
    for (std::size_t y = 0; y < rows.size(); ++y) {
        // libpng only reads the rows it is given.
        rows[y] = const_cast<png_bytep>(reinterpret_cast<const png_byte*>(
            &image.pixels[y * static_cast<std::size_t>(image.width)]));
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &result.error,
                                              keep_error_and_jump, ignore_warning);
    png_infop info = png == nullptr ? nullptr : png_create_info_struct(png);
    const bool encoded =
        info != nullptr && encode_rows(png, info, image, rows.data(), &result.bytes);
    png_destroy_write_struct(&png, &info);
    if (!encoded) {
        result.bytes.clear();
        if (result.error.empty()) {
            result.error = "libpng could not encode the picture";
        }
    }
    return result;
}

}  // namespace quinzelot
