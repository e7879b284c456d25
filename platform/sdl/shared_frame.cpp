#include "platform/sdl/shared_frame.h"

namespace quinzelot {

void SharedFrame::publish(const Display& frame) {
    const std::lock_guard lock(m_mutex);
    m_frame = frame;
    ++m_published;
}

bool SharedFrame::take_newer(Display& out) {
    const std::lock_guard lock(m_mutex);
    if (m_taken == m_published) {
        return false;
    }
    out = m_frame;
    m_taken = m_published;
    return true;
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
