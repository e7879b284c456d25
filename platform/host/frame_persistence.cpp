#include "platform/host/frame_persistence.h"

#include <cstddef>
#include <cstring>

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
    // Eight pixels at a time: the compiler does not vectorise the byte loop at every
    // optimisation level, and this runs for every row the idle loop writes.
    constexpr std::uint64_t kLowBits = 0x0101010101010101;
    const std::size_t start = static_cast<std::size_t>(y) * kPixelWidth;
    for (std::size_t i = start; i < start + kPixelWidth; i += sizeof(std::uint64_t)) {
        std::uint64_t colours = 0;
        std::uint64_t marks = 0;
        std::memcpy(&colours, &display.pixels[i], sizeof colours);
        std::memcpy(&marks, &m_marks[i], sizeof marks);
        // Per byte: 1 where the colour is not the background, then widened to all eight bits.
        std::uint64_t lit = colours;
        lit |= lit >> 4;
        lit |= lit >> 2;
        lit |= lit >> 1;
        const std::uint64_t lit_bytes = (lit & kLowBits) * 0xFF;
        marks = (colours & lit_bytes) | (marks & ~lit_bytes);
        std::memcpy(&m_marks[i], &marks, sizeof marks);
    }
}

}  // namespace quinzelot
