#pragma once

#include <vector>

#include "platform/seam/display.h"

namespace quinzelot {

// Rows from `first` up to, not including, `end`; none where they are equal.
struct RowBand {
    int first = 0;
    int end = 0;
    bool empty() const { return first >= end; }
    friend bool operator==(const RowBand&, const RowBand&) = default;
};

// The rows of both bands and those between.
RowBand united(RowBand a, RowBand b);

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
// The image rows of the text screen that look different in the two halves of the blink cycle:
// those of its blinking cells and of the visible cursor.
RowBand blinking_rows(const Display& display);
// Draws the text screen's image `rows` (whole rows of cells) into `out`, a picture of it
// already.
void render_text_rows(const Display& display, BlinkPhase phase, RowBand rows, FrameImage& out);
// Draws the pixel screen's `rows` into `out`, a picture of it already.
void render_pixel_rows(const Display& display, RowBand rows, FrameImage& out);
// Copies the pixel screen's `rows` and all but its pixels from `from` into `to`.
void copy_rows(const Display& from, RowBand rows, Display& to);

}  // namespace quinzelot
