#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "platform/host/frame_image.h"
#include "platform/seam/display.h"

namespace quinzelot {

// The rows of the pixel screen written during a stretch of time: per row the columns between
// the first and the last written, listed in the order the rows were first written.
class WrittenRows {
  public:
    void add(const PixelSpan& span);
    void add_every_row();
    void clear();
    // Calls visit(PixelSpan) once per written row.
    template <class Visit>
    void visit(Visit visit) const {
        for (int i = 0; i < m_count; ++i) {
            const auto row = static_cast<std::size_t>(m_rows[static_cast<std::size_t>(i)]);
            visit(PixelSpan{static_cast<std::int16_t>(row), m_first[row], m_end[row]});
        }
    }

  private:
    std::array<std::int16_t, kPixelHeight> m_first{};
    std::array<std::int16_t, kPixelHeight> m_end{};  // 0 for a row not written
    std::array<std::uint8_t, kPixelHeight> m_rows{};
    int m_count = 0;
};

// What one frame shows of the pixel screen: every pixel in the last colour other than the
// background (colour 0) it held during the frame's interval, or its current colour if it held
// none. So a mark drawn and erased again within microseconds (the gun drawn by exclusive-or on
// every idle pass) is in the frame, a shot that climbs a row per tone tick leaves the streak of
// the rows it passed, and a mark that is gone is no longer in the next frame. The text screen is
// shown as it stands. The work is in proportion to the pixels written: observing costs one
// comparison at a step that wrote no pixel and a look at the spans written otherwise, and a
// frame touches only the rows written during its interval and the one before.
class FramePersistence {
  public:
    // A step of machine time is over with the screen as `display` shows it: the marks of the
    // pixels written since the last look are kept.
    void observe(const Display& display);
    // Writes into `frame` what the interval that ends now showed, with the screen as `display`
    // shows it, and starts the next interval from it; returns whether the frame differs from the
    // one before (the first always does). `frame` is the same display at every call: only what
    // changed is written into it.
    bool finish(const Display& display, Display& frame);
    // The pixel rows in which the last frame differs from the one before.
    RowBand changed_rows() const { return m_changed_rows; }
    // Starts an interval from the screen as `display` shows it, forgetting the one under way.
    void start_interval(const Display& display);

  private:
    // Keeps the marks of what was written since the last look.
    void take_writes(const Display& display);
    void keep(const Display& display, const PixelSpan& span);
    void show_marks(Display& frame);
    // Copies the columns of `span` from `row` into `frame` where they differ, and notes the row
    // in m_changed_rows where they did.
    void copy_and_note(const std::uint8_t* row, Display& frame, const PixelSpan& span);

    // The frame so far: per pixel the last colour other than 0 it held, or its colour at the
    // start of the interval. It differs from the screen only where the interval wrote.
    PixelGrid m_marks{};
    std::uint64_t m_pixel_writes_seen = 0;
    WrittenRows m_written;
    // Written during the interval before; the last frame shows marks there.
    WrittenRows m_written_before;
    // False while the marks do not belong to the pixel screen now shown (the text mode came
    // between, or nothing was observed yet).
    bool m_marking = false;
    // True while the last frame's pixels are not the marks of the interval before, outside the
    // rows it wrote: the next frame then takes every pixel of the marks.
    bool m_frame_pixels_stale = true;
    // While the last frame's pixels are the screen's: the screen's count of writes then.
    std::optional<std::uint64_t> m_frame_copies_screen_at;
    bool m_first_frame = true;
    RowBand m_changed_rows;
};

}  // namespace quinzelot
