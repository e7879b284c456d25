/*
 * Builds frames that keep what was lit at any observed step of their interval, so a shape drawn
 * and erased between two frame ends can still show. Each observed step merges the rows written
 * since the last one into the marks; finishing a frame hands out the marks and starts the next
 * interval from the current pixels.
 */
#include "platform/frame_persistence.h"

#include <cstddef>

namespace quinzelot {

void FramePersistence::observe(const Display& display) {
    if (display.pixel_writes == m_pixel_writes_seen) {
        return;
    }
    if (display.mode != ScreenMode::pixels) {
        m_marking = false;
        m_pixel_writes_seen = display.pixel_writes;
        return;
    }
    if (!m_marking) {
        start_interval(display);
        return;
    }
    m_pixel_writes_seen = display.pixel_writes;
    for (int y = 0; y < kPixelHeight; ++y) {
        const auto row = static_cast<std::size_t>(y);
        if (display.row_writes[row] != m_row_writes_seen[row]) {
            m_row_writes_seen[row] = display.row_writes[row];
            keep_row(display, y);
        }
    }
}

void FramePersistence::finish(const Display& display, Display& frame) {
    frame = display;
    if (display.mode == ScreenMode::pixels && m_marking) {
        // Every row, so that writes that bypassed the counts are in the frame too.
        for (int y = 0; y < kPixelHeight; ++y) {
            keep_row(display, y);
        }
        frame.pixels = m_marks;
    }
    start_interval(display);
}

void FramePersistence::start_interval(const Display& display) {
    m_marking = display.mode == ScreenMode::pixels;
    m_marks = display.pixels;
    m_row_writes_seen = display.row_writes;
    m_pixel_writes_seen = display.pixel_writes;
}

void FramePersistence::keep_row(const Display& display, int y) {
    const std::size_t start = static_cast<std::size_t>(y) * kPixelWidth;
    for (std::size_t i = start; i < start + kPixelWidth; ++i) {
        // Colour 0 never replaces a mark: a pixel seen as 10 and then as 0 stays 10, while 10 and
        // then 4 becomes 4.
        const std::uint8_t colour = display.pixels[i];
        m_marks[i] = colour != 0 ? colour : m_marks[i];
    }
}

}  // namespace quinzelot
