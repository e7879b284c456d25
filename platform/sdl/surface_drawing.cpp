/*
 * Finds which rows of an image differ from an earlier copy by searching from both ends, so equal
 * rows between two changed ones stay in the band.
 */
#include "platform/sdl/surface_drawing.h"

#include <cstdint>
#include <cstring>

namespace quinzelot {

std::optional<RowBand> changed_rows(const FrameImage& image, const std::vector<Rgb>& before) {
    return changed_rows(image, before, RowBand{0, image.height});
}

std::optional<RowBand> changed_rows(const FrameImage& image, const std::vector<Rgb>& before,
                                    RowBand within) {
    const auto width = static_cast<std::size_t>(image.width);
    const auto row_differs = [&](int y) {
        const std::size_t start = static_cast<std::size_t>(y) * width;
        return std::memcmp(&image.pixels[start], &before[start], width * sizeof(Rgb)) != 0;
    };
    int first = within.first;
    while (first < within.end && !row_differs(first)) {
        ++first;
    }
    if (first == within.end) {
        return std::nullopt;
    }
    int last = within.end - 1;
    // Needs no lower bound, since `first` is known to differ.
    while (!row_differs(last)) {
        --last;
    }
    // The end is exclusive: changes in rows 3 and 7 give {3, 8}.
    return RowBand{first, last + 1};
}

}  // namespace quinzelot
