#include "platform/sdl/picture_geometry.h"

#include <algorithm>
#include <cmath>

#include "platform/seam/display.h"

namespace quinzelot {

namespace {

// The picture's shape on a 4:3 monitor, and its smallest whole-pixel size.
constexpr int kAspectWidth = 4;
constexpr int kAspectHeight = 3;
constexpr Size kUnscaledWindow{320, 240};

int pixel_along(int offset, int length, int pixels) {
    if (length <= 0) {
        return 0;
    }
    // Floor division that also rounds points left of the picture down, before clamping.
    const long long scaled = static_cast<long long>(offset) * pixels;
    const long long pixel = scaled >= 0 ? scaled / length : (scaled - length + 1) / length;
    return static_cast<int>(std::clamp<long long>(pixel, 0, pixels - 1));
}

// Whole-pixel scales count as 4:3 when their pixel shape is within this share of the exact one.
constexpr double kShapeTolerance = 0.083;

Rect centred(Size area, int width, int height) {
    return Rect{(area.width - width) / 2, (area.height - height) / 2, width, height};
}

// The pixel shape 4:3 gives the image, down over across: 6/5 for 320 x 200.
double exact_shape_of(Size image) {
    return static_cast<double>(image.width) * kAspectHeight /
           (static_cast<double>(image.height) * kAspectWidth);
}

// How far the pixel shape of whole scales (across, down) is from the exact one, as a share.
double shape_error(int across, int down, double exact_shape) {
    return std::abs(static_cast<double>(down) / across / exact_shape - 1.0);
}

// The largest picture of whole-pixel scales (across, down) whose pixel shape is near the one
// 4:3 gives the image; where the area is too small for any, the scales that fit whose shape is
// nearest it (the larger of equals).
Rect whole_pixel_rect(Size area, Size image) {
    const double exact_shape = exact_shape_of(image);
    const int most_across = std::max(1, area.width / image.width);
    const int most_down = std::max(1, area.height / image.height);
    Size best{0, 0};
    Size nearest{1, 1};
    for (int across = 1; across <= most_across; ++across) {
        for (int down = 1; down <= most_down; ++down) {
            const double error = shape_error(across, down, exact_shape);
            if (error <= kShapeTolerance && across * down > best.width * best.height) {
                best = Size{across, down};
            }
            const double nearest_error = shape_error(nearest.width, nearest.height, exact_shape);
            if (error < nearest_error ||
                (error == nearest_error && across * down > nearest.width * nearest.height)) {
                nearest = Size{across, down};
            }
        }
    }
    if (best.width == 0) {
        best = nearest;
    }
    return centred(area, image.width * best.width, image.height * best.height);
}

// The window of whole scale `scale` across: 320 x 240 times it, or with whole pixels the
// picture itself, `scale` screen pixels across a game pixel and the whole number down that
// gives the shape nearest 4:3, so that no bars squash it.
Size window_at(int scale, Scaling scaling) {
    if (scaling == Scaling::fill) {
        return Size{kUnscaledWindow.width * scale, kUnscaledWindow.height * scale};
    }
    const int down =
        std::max(1, static_cast<int>(std::lround(scale * exact_shape_of(kPixelImage))));
    return Size{kPixelImage.width * scale, kPixelImage.height * down};
}

bool fits(Size window, Size desktop) {
    return window.width <= desktop.width && window.height <= desktop.height;
}

}  // namespace

Rect picture_rect(Size area, Scaling scaling, Size image) {
    if (scaling == Scaling::whole_pixels) {
        return whole_pixel_rect(area, image);
    }
    const long long wide = static_cast<long long>(area.width) * kAspectHeight;
    const long long tall = static_cast<long long>(area.height) * kAspectWidth;
    Rect rect;
    if (wide > tall) {
        rect.height = area.height;
        rect.width = static_cast<int>(tall / kAspectHeight);
    } else {
        rect.width = area.width;
        rect.height = static_cast<int>(wide / kAspectWidth);
    }
    return centred(area, rect.width, rect.height);
}

PixelPoint renderer_pixel_at(int x, int y, Size points, Size pixels) {
    if (points.width <= 0 || points.height <= 0) {
        return PixelPoint{x, y};
    }
    // The centre of the point, so that each point of a 2x display lands inside its own pixels.
    const auto along = [](int at, int point_count, int pixel_count) {
        return static_cast<int>((2LL * at + 1) * pixel_count / (2LL * point_count));
    };
    return PixelPoint{along(x, points.width, pixels.width), along(y, points.height, pixels.height)};
}

MouseState game_pixel_at(int x, int y, Rect picture, unsigned buttons) {
    return MouseState{
        static_cast<std::int16_t>(pixel_along(x - picture.x, picture.width, kPixelWidth)),
        static_cast<std::int16_t>(pixel_along(y - picture.y, picture.height, kPixelHeight)),
        static_cast<std::uint16_t>(buttons)};
}

WindowSize window_size_for(int scale, Size desktop, Scaling scaling) {
    int largest_fitting = 1;
    while (fits(window_at(largest_fitting + 1, scaling), desktop)) {
        ++largest_fitting;
    }
    const int chosen = scale <= 0 ? largest_fitting : std::min(scale, largest_fitting);
    return WindowSize{window_at(chosen, scaling), chosen};
}

}  // namespace quinzelot
