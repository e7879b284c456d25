#pragma once

#include "platform/seam/input_event.h"

namespace quinzelot {

// Where the 320 x 200 picture lies in the window, and which game pixel lies under a point.
// Sizes and points are in one unit (window points or renderer pixels), origin top left.
struct Size {
    int width = 0;
    int height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

// How the picture is scaled into the window.
enum class Scaling {
    // As large as fits at 4:3; game pixels may differ in size by one screen pixel.
    fill,
    // Every pixel of the image the same whole number of screen pixels across and down, as near
    // 4:3 as whole numbers allow.
    whole_pixels,
};

// The size of the pixel screen's image; the text screen's is 640 x 200.
inline constexpr Size kPixelImage{320, 200};

// The picture of an image of `image` pixels, as large as fits in `area` by `scaling` and
// centred, with bars on the other sides.
Rect picture_rect(Size area, Scaling scaling = Scaling::fill, Size image = kPixelImage);

// The point (`x`, `y`) of a window of `points` in the renderer's pixels, of which there are
// `pixels`: more than points on a HiDPI display.
struct PixelPoint {
    int x = 0;
    int y = 0;
};
PixelPoint renderer_pixel_at(int x, int y, Size points, Size pixels);

// The game pixel (x 0..319, y 0..199) under the point (`x`, `y`) of a window whose picture lies
// in `picture`; points outside it give the nearest pixel on its edge.
MouseState game_pixel_at(int x, int y, Rect picture, unsigned buttons);

// The window size for `scale`: 320 x 240 times `scale`; scale 0 picks the largest whole scale
// whose window fits into `desktop` (at least 1).
Size window_size_for(int scale, Size desktop);

}  // namespace quinzelot
