#include "platform/host/frame_composer.h"

namespace quinzelot {

bool FrameComposer::observe(const Display& display, MachineTime now) {
    m_last_step = now;
    const bool ends_frame = now >= m_next_due;
    // Composing starts at a frame end, or where nothing was written since the last one: either
    // way the frames it composes are the ones it would have composed all along.
    const bool starts_composing =
        !m_composing && now >= m_compose_from &&
        (ends_frame || display.pixel_writes() == m_pixel_writes_at_frame_end);
    if (starts_composing) {
        m_composing = true;
        m_persistence.start_interval(display);
    }
    if (!ends_frame) {
        if (m_composing) {
            m_persistence.observe(display);
            m_unshown = true;
        }
        return false;
    }
    const bool composed = m_composing && !starts_composing;
    if (composed) {
        m_frame_changed = m_persistence.finish(display, m_frame);
    }
    // The next due time keeps the phase of the last one, so that a late step does not shift the
    // cadence.
    m_next_due += (now - m_next_due) / m_interval * m_interval + m_interval;
    m_pixel_writes_at_frame_end = display.pixel_writes();
    m_unshown = false;
    return composed;
}

void FrameComposer::end_next_frame_at(MachineTime due) {
    m_next_due = due;
}

void FrameComposer::compose_from(MachineTime start) {
    m_compose_from = start;
    if (start > m_last_step) {
        m_composing = false;
    }
}

std::optional<MachineTime> FrameComposer::unshown_until() const {
    if (!m_unshown) {
        return std::nullopt;
    }
    return m_next_due;
}

}  // namespace quinzelot
