/*
 * Passes button changes to the game one at a time, queueing those that arrive before the last one
 * was read. An update with unchanged buttons overwrites the newest state, queued or reported. Once
 * reads stop coming, the queue collapses into its last state.
 */
#include "services/pointer_input.h"

namespace quinzelot {

bool PointerInput::take(const MouseState& state, MachineTime now) {
    if (!game_reads_pointer(now)) {
        drop_held();
    }
    MouseState& newest = m_held.empty() ? m_reported : m_held.back();
    if (state.buttons == newest.buttons) {
        newest = state;
        return false;
    }
    if (m_held.empty() && m_change_read) {
        m_reported = state;
        // While the game is not reading, the change counts as read at once, so the next one is not
        // queued behind it.
        m_change_read = !game_reads_pointer(now);
        return true;
    }
    hold(state);
    return false;
}

bool PointerInput::take_held(MachineTime now) {
    if (!game_reads_pointer(now)) {
        drop_held();
        return false;
    }
    if (m_held.empty() || !m_change_read) {
        return false;
    }
    m_reported = m_held.front();
    m_held.pop_front();
    m_change_read = false;
    return true;
}

MouseState PointerInput::read(MachineTime now) {
    m_last_read = now;
    m_change_read = true;
    return m_reported;
}

void PointerInput::reset(MachineTime now) {
    drop_held();
    m_last_read = now;
}

bool PointerInput::game_reads_pointer(MachineTime now) const {
    return m_last_read && now - *m_last_read <= kReadGapLimitClocks;
}

void PointerInput::hold(const MouseState& state) {
    if (m_held.size() < kMostHeldChanges) {
        m_held.push_back(state);
        return;
    }
    // With the queue full, press, release and a new press first become press, press, and then a
    // single press holding the newest position.
    m_held.back() = state;
    // Two held states in a row with the same buttons would be no change: one of them is enough.
    const MouseState& before = m_held[m_held.size() - 2];
    if (before.buttons == state.buttons) {
        m_held.pop_back();
        m_held.back() = state;
    }
}

void PointerInput::drop_held() {
    if (!m_held.empty()) {
        m_reported = m_held.back();
        m_held.clear();
    }
    // With nothing left waiting for a read, the next change can be reported directly.
    m_change_read = true;
}

}  // namespace quinzelot
