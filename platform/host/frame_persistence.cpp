#include "platform/host/frame_persistence.h"

#include <algorithm>
#include <cstddef>

namespace quinzelot {

namespace {

constexpr PixelSpan whole_row(int y) {
    return {static_cast<std::int16_t>(y), 0, static_cast<std::int16_t>(kPixelWidth)};
}

std::size_t index_of(int x, int y) {
    return static_cast<std::size_t>(y * kPixelWidth + x);
}

// Copies the columns of `span` from `row` into the same place of `frame`'s pixels, unless they
// are there already; returns whether they differed.
bool copy_if_different(const std::uint8_t* row, Display& frame, const PixelSpan& span) {
    const std::uint8_t* first = row + span.first_column;
    const std::uint8_t* end = row + span.end_column;
    if (std::equal(first, end, frame.pixel_row(span.row).begin() + span.first_column)) {
        return false;
    }
    std::copy(first, end,
              frame.pixels_for_writing(span.row, span.first_column, span.end_column).begin());
    return true;
}

}  // namespace

void WrittenRows::add(const PixelSpan& span) {
    const auto row = static_cast<std::size_t>(span.row);
    if (m_end[row] == 0) {
        m_rows[static_cast<std::size_t>(m_count++)] = static_cast<std::uint8_t>(span.row);
        m_first[row] = span.first_column;
        m_end[row] = span.end_column;
        return;
    }
    m_first[row] = std::min(m_first[row], span.first_column);
    m_end[row] = std::max(m_end[row], span.end_column);
}

void WrittenRows::add_every_row() {
    for (int y = 0; y < kPixelHeight; ++y) {
        add(whole_row(y));
    }
}

void WrittenRows::clear() {
    visit([this](const PixelSpan& span) { m_end[static_cast<std::size_t>(span.row)] = 0; });
    m_count = 0;
}

void FramePersistence::observe(const Display& display) {
    if (display.pixel_writes() == m_pixel_writes_seen) {
        return;
    }
    if (display.mode != ScreenMode::pixels) {
        m_marking = false;
        m_pixel_writes_seen = display.pixel_writes();
        return;
    }
    if (!m_marking) {
        start_interval(display);
        return;
    }
    take_writes(display);
}

void FramePersistence::copy_and_note(const std::uint8_t* row, Display& frame,
                                     const PixelSpan& span) {
    if (copy_if_different(row, frame, span)) {
        m_changed_rows = united(m_changed_rows, RowBand{span.row, span.row + 1});
    }
}

bool FramePersistence::finish(const Display& display, Display& frame) {
    m_changed_rows = {};
    // Whether the frame changed but for its pixels; the pixels that changed are m_changed_rows.
    const bool rest_changed = m_first_frame || !frame.shows_the_same_but_pixels_as(display);
    m_first_frame = false;
    frame.copy_all_but_pixels_from(display);
    if (display.mode == ScreenMode::pixels && m_marking) {
        take_writes(display);
        show_marks(frame);
        m_frame_copies_screen_at.reset();
        // The next interval starts from the screen as it stands, which the marks already are
        // but where this one wrote.
        m_written.visit([&](const PixelSpan& span) {
            const std::span<const std::uint8_t> row = display.pixel_row(span.row);
            std::copy(row.begin() + span.first_column, row.begin() + span.end_column,
                      &m_marks[index_of(span.first_column, span.row)]);
        });
        std::swap(m_written, m_written_before);
        m_written.clear();
        return rest_changed || !m_changed_rows.empty();
    }
    // The screen as it stands; its pixels copied only when they changed since the last copy (a
    // text screen's pixels seldom do).
    if (m_frame_copies_screen_at != display.pixel_writes()) {
        for (int y = 0; y < kPixelHeight; ++y) {
            copy_and_note(display.pixel_row(y).data(), frame, whole_row(y));
        }
        m_frame_copies_screen_at = display.pixel_writes();
    }
    start_interval(display);
    m_frame_pixels_stale = false;
    return rest_changed || !m_changed_rows.empty();
}

void FramePersistence::start_interval(const Display& display) {
    m_marking = display.mode == ScreenMode::pixels;
    m_marks = display.pixel_screen();
    m_pixel_writes_seen = display.pixel_writes();
    m_written.clear();
    m_written_before.clear();
    m_frame_pixels_stale = true;
}

void FramePersistence::take_writes(const Display& display) {
    const bool all_logged =
        display.visit_pixel_writes_since(m_pixel_writes_seen, [&](const PixelSpan& span) {
            keep(display, span);
            m_written.add(span);
        });
    if (!all_logged) {
        for (int y = 0; y < kPixelHeight; ++y) {
            keep(display, whole_row(y));
        }
        m_written.add_every_row();
    }
    m_pixel_writes_seen = display.pixel_writes();
}

void FramePersistence::keep(const Display& display, const PixelSpan& span) {
    const std::span<const std::uint8_t> row = display.pixel_row(span.row);
    std::uint8_t* marks = &m_marks[index_of(0, span.row)];
    for (int x = span.first_column; x < span.end_column; ++x) {
        const std::uint8_t colour = row[static_cast<std::size_t>(x)];
        if (colour != 0) {
            marks[x] = colour;
        }
    }
}

void FramePersistence::show_marks(Display& frame) {
    const auto show = [&](const PixelSpan& span) {
        copy_and_note(&m_marks[index_of(0, span.row)], frame, span);
    };
    if (m_frame_pixels_stale) {
        for (int y = 0; y < kPixelHeight; ++y) {
            show(whole_row(y));
        }
        m_frame_pixels_stale = false;
        return;
    }
    // The last frame showed the marks of the interval before; the screen has changed since only
    // where that interval or this one wrote.
    m_written_before.visit(show);
    m_written.visit(show);
}

}  // namespace quinzelot
