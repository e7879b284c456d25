#include "platform/host/frame_composer.h"

namespace quinzelot {

bool FrameComposer::observe(const Display& display, MachineTime now) {
    if (now < m_next_due) {
        m_persistence.observe(display);
        m_unshown = true;
        return false;
    }
    m_persistence.finish(display, m_frame);
    // The next due time keeps the phase of the last one, so that a late step does not shift the
    // cadence.
    m_next_due += (now - m_next_due) / m_interval * m_interval + m_interval;
    m_unshown = false;
    return true;
}

void FrameComposer::end_next_frame_at(MachineTime due) {
    m_next_due = due;
}

std::optional<MachineTime> FrameComposer::unshown_until() const {
    if (!m_unshown) {
        return std::nullopt;
    }
    return m_next_due;
}

}  // namespace quinzelot
