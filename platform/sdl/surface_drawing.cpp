#include "platform/sdl/surface_drawing.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace quinzelot {
namespace {

std::uint32_t surface_pixel(const PixelLayout& layout, const Rgb& rgb) {
    return (std::uint32_t{rgb.r} >> layout.red_loss << layout.red_shift) |
           (std::uint32_t{rgb.g} >> layout.green_loss << layout.green_shift) |
           (std::uint32_t{rgb.b} >> layout.blue_loss << layout.blue_shift) | layout.opaque;
}

std::uint32_t* surface_row(const SurfacePixels& surface, int y) {
    return surface.pixels + static_cast<std::ptrdiff_t>(y) * surface.pitch;
}

// The first picture row, counted from the picture's top, that shows image row `row`.
int first_picture_row(int row, int image_height, int picture_height) {
    return (row * picture_height + image_height - 1) / image_height;
}

}  // namespace

std::optional<RowBand> changed_rows(const FrameImage& image, const std::vector<Rgb>& before) {
    const auto width = static_cast<std::size_t>(image.width);
    const auto row_differs = [&](int y) {
        const std::size_t start = static_cast<std::size_t>(y) * width;
        return std::memcmp(&image.pixels[start], &before[start], width * sizeof(Rgb)) != 0;
    };
    int first = 0;
    while (first < image.height && !row_differs(first)) {
        ++first;
    }
    if (first == image.height) {
        return std::nullopt;
    }
    int last = image.height - 1;
    while (!row_differs(last)) {
        --last;
    }
    return RowBand{first, last + 1};
}

Rect draw_rows(SurfacePixels surface, const FrameImage& image, Rect picture, RowBand band) {
    std::vector<int> source_column(static_cast<std::size_t>(picture.width));
    for (int x = 0; x < picture.width; ++x) {
        source_column[static_cast<std::size_t>(x)] = x * image.width / picture.width;
    }
    const int top = first_picture_row(band.first, image.height, picture.height);
    const int bottom = first_picture_row(band.end, image.height, picture.height);
    int drawn_source_row = -1;
    for (int y = top; y < bottom; ++y) {
        const int source_row = y * image.height / picture.height;
        std::uint32_t* out = surface_row(surface, picture.y + y) + picture.x;
        if (source_row == drawn_source_row) {
            // The same image row as the surface row above: a copy of it.
            std::memcpy(out, surface_row(surface, picture.y + y - 1) + picture.x,
                        static_cast<std::size_t>(picture.width) * sizeof(std::uint32_t));
            continue;
        }
        const Rgb* in = &image.pixels[static_cast<std::size_t>(source_row * image.width)];
        for (int x = 0; x < picture.width; ++x) {
            out[x] = surface_pixel(surface.layout, in[source_column[static_cast<std::size_t>(x)]]);
        }
        drawn_source_row = source_row;
    }
    return Rect{picture.x, picture.y + top, picture.width, bottom - top};
}

}  // namespace quinzelot
