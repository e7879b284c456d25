#include "platform/sdl/frame_composer.h"

namespace quinzelot {

void FrameComposer::observe(const Display& display, MachineTime now) {
    if (now < m_next_due) {
        m_unpublished = true;
        return;
    }
    m_frames.publish(display);
    // Due times stay on the grid of whole intervals, so a late step does not shift the cadence.
    m_next_due = (now / m_interval + 1) * m_interval;
    m_unpublished = false;
}

std::optional<MachineTime> FrameComposer::unpublished_until() const {
    if (!m_unpublished) {
        return std::nullopt;
    }
    return m_next_due;
}

}  // namespace quinzelot
