/*
 * Passes frames one way and due times the other between two threads. Frames go through a mutex
 * with a count of those published and taken, so unread ones merge into the latest; the due time is
 * a lone atomic.
 */
#include "platform/sdl/shared_frame.h"

#include "platform/sdl/pushed_event_signal.h"

namespace quinzelot {

void SharedFrame::publish(const Display& frame, RowBand changed_rows) {
    {
        const std::lock_guard lock(m_mutex);
        copy_rows(frame, changed_rows, m_frame);
        m_rows_not_taken = united(m_rows_not_taken, changed_rows);
        ++m_published;
    }
    // Read after the count went up: a main thread that found no newer frame before this count
    // had asked to be woken by then.
    if (m_wake_on_publish.exchange(false)) {
        push_wake_event();
    }
}

bool SharedFrame::wake_on_publish() {
    // Set before the counts are compared: a publish() that this check misses then finds the flag
    // and sends the wake-up.
    m_wake_on_publish.store(true);
    const std::lock_guard lock(m_mutex);
    if (m_taken != m_published) {
        m_wake_on_publish.store(false);
        return false;
    }
    return true;
}

std::optional<RowBand> SharedFrame::take_newer(Display& out) {
    const std::lock_guard lock(m_mutex);
    if (m_taken == m_published) {
        return std::nullopt;
    }
    // Covers all frames published since the last take, so skipped frames lose no rows.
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
    // Asking twice for the same time counts once.
    if (due == m_due_taken) {
        return std::nullopt;
    }
    m_due_taken = due;
    return Clock::time_point(Clock::duration(due));
}

}  // namespace quinzelot
