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

// How image pixels become screen pixels.
enum class Scaler {
    // Each image pixel a block of whole screen pixels, with a one-pixel blend where a boundary
    // between two falls inside a screen pixel: every row and column the same height and width
    // to the eye, and still sharp.
    sharp,
    // Each screen pixel the image pixel under it: at a scale that is not whole, rows and columns
    // alternately one screen pixel taller or wider.
    nearest,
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

// The window for a whole `scale`, and that scale: 320 x 240 times it, or with whole pixels the
// picture `scale` screen pixels across a game pixel with the shape nearest 4:3 (so that no bars
// squash it). Scale 0, or a scale whose window does not fit into `desktop`, is the largest whose
// window fits (at least 1).
struct WindowSize {
    Size size;
    int scale = 1;
    friend bool operator==(const WindowSize&, const WindowSize&) = default;
};
WindowSize window_size_for(int scale, Size desktop, Scaling scaling = Scaling::fill);

}  // namespace quinzelot
