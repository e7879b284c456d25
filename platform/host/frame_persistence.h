#pragma once

#include <array>
#include <cstdint>

#include "platform/seam/display.h"

namespace quinzelot {

// What one frame shows of the pixel screen: every pixel in the last colour other than the
// background (colour 0) it held during the frame's interval, or its current colour if it held
// none. So a mark drawn and erased again within microseconds (the gun drawn by exclusive-or on
// every idle pass) is in the frame, a shot that climbs a row per tone tick leaves the streak of
// the rows it passed, and a mark that is gone is no longer in the next frame. The text screen is
// shown as it stands. Observing costs one comparison at a step that wrote no pixel, and one row
// per row written otherwise.
class FramePersistence {
  public:
    // A step of machine time is over with the screen as `display` shows it: the marks of the rows
    // written since the last look are kept.
    void observe(const Display& display);
    // Writes into `frame` what the interval that ends now showed, with the screen as `display`
    // shows it, and starts the next interval from it.
    void finish(const Display& display, Display& frame);

  private:
    void start_interval(const Display& display);
    void keep_row(const Display& display, int y);

    // The frame so far: per pixel the last colour other than 0 it held, or its colour at the
    // start of the interval.
    std::array<std::uint8_t, kPixelWidth * kPixelHeight> m_marks{};
    std::array<std::uint32_t, kPixelHeight> m_row_writes_seen{};
    std::uint32_t m_pixel_writes_seen = 0;
    // False while the marks do not belong to the pixel screen now shown (the text mode came
    // between, or nothing was observed yet).
    bool m_marking = false;
};

}  // namespace quinzelot
