#include "platform/sdl/shared_frame.h"

namespace quinzelot {

void SharedFrame::publish(const Display& display) {
    const std::lock_guard lock(m_mutex);
    m_display = display;
    ++m_published;
}

bool SharedFrame::take_newer(Display& out) {
    const std::lock_guard lock(m_mutex);
    if (m_taken == m_published) {
        return false;
    }
    out = m_display;
    m_taken = m_published;
    return true;
}

}  // namespace quinzelot
