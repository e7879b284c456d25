#include "platform/sdl/shared_frame.h"

namespace quinzelot {

void SharedFrame::publish(const Display& frame, RowBand changed_rows) {
    const std::lock_guard lock(m_mutex);
    copy_rows(frame, changed_rows, m_frame);
    m_rows_not_taken = united(m_rows_not_taken, changed_rows);
    ++m_published;
}

std::optional<RowBand> SharedFrame::take_newer(Display& out) {
    const std::lock_guard lock(m_mutex);
    if (m_taken == m_published) {
        return std::nullopt;
    }
    const RowBand rows = m_rows_not_taken;
    copy_rows(m_frame, rows, out);
    m_rows_not_taken = {};
    m_taken = m_published;
    return rows;
}

void SharedFrame::want_next_frame_by(Clock::time_point due) {
    m_due.store(due.time_since_epoch().count(), std::memory_order_release);
}

std::optional<SharedFrame::Clock::time_point> SharedFrame::take_new_due_time() {
    const Clock::rep due = m_due.load(std::memory_order_acquire);
    if (due == m_due_taken) {
        return std::nullopt;
    }
    m_due_taken = due;
    return Clock::time_point(Clock::duration(due));
}

}  // namespace quinzelot
