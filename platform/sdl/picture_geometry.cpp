#include "platform/sdl/picture_geometry.h"

#include <algorithm>

#include "platform/display.h"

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

}  // namespace

Rect picture_rect(Size area) {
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
    rect.x = (area.width - rect.width) / 2;
    rect.y = (area.height - rect.height) / 2;
    return rect;
}

MouseState game_pixel_at(int x, int y, Rect picture, unsigned buttons) {
    return MouseState{
        static_cast<std::int16_t>(pixel_along(x - picture.x, picture.width, kPixelWidth)),
        static_cast<std::int16_t>(pixel_along(y - picture.y, picture.height, kPixelHeight)),
        static_cast<std::uint16_t>(buttons)};
}

Size window_size_for(int scale, Size desktop) {
    if (scale <= 0) {
        const int across = desktop.width / kUnscaledWindow.width;
        const int down = desktop.height / kUnscaledWindow.height;
        scale = std::max(1, std::min(across, down));
    }
    return Size{kUnscaledWindow.width * scale, kUnscaledWindow.height * scale};
}

}  // namespace quinzelot
