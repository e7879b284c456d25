#pragma once

#include <vector>

#include "platform/seam/display.h"

namespace quinzelot {

// A picture of the display, one RGB triple per pixel, row 0 first.
struct FrameImage {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;
};

// The half of the blink cycle: blinking characters and the cursor show only while visible.
enum class BlinkPhase { visible, hidden };

// Draws the display: the pixel mode as its 320 x 200 palette colours; the text screen as cells of
// the 8 x 8 font (640 x 200 for 80 x 25), with their attributes and the visible cursor.
void render_display(const Display& display, BlinkPhase phase, FrameImage& out);

}  // namespace quinzelot
