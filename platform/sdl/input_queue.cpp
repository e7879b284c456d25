#include "platform/sdl/input_queue.h"

namespace quinzelot {

void InputQueue::push_key(const KeyEvent& key) {
    {
        const std::lock_guard lock(m_mutex);
        m_events.emplace_back(key);
        m_has_events.store(true, std::memory_order_release);
    }
    m_changed.notify_all();
}

void InputQueue::push_mouse(const MouseState& mouse) {
    {
        const std::lock_guard lock(m_mutex);
        if (m_last_mouse == mouse) {
            return;
        }
        m_last_mouse = mouse;
        // Motion is coalesced, a change of the buttons never: a click whose press and release
        // both come before the game looks must still reach it.
        const MouseState* waiting =
            m_events.empty() ? nullptr : std::get_if<MouseState>(&m_events.back());
        if (waiting != nullptr && waiting->buttons == mouse.buttons) {
            m_events.back() = mouse;
            return;
        }
        m_events.emplace_back(mouse);
        m_has_events.store(true, std::memory_order_release);
    }
    m_changed.notify_all();
}

void InputQueue::request_stop() {
    {
        // Set under the lock so that a waiter cannot test the flag and then miss the notification.
        const std::lock_guard lock(m_mutex);
        m_stop.store(true, std::memory_order_release);
    }
    m_changed.notify_all();
}

std::optional<InputEvent> InputQueue::pop() {
    if (!m_has_events.load(std::memory_order_acquire)) {
        return std::nullopt;
    }
    const std::lock_guard lock(m_mutex);
    if (m_events.empty()) {
        return std::nullopt;
    }
    InputEvent event = m_events.front();
    m_events.pop_front();
    m_has_events.store(!m_events.empty(), std::memory_order_release);
    return event;
}

void InputQueue::wait_until(Clock::time_point deadline, WakeOn wake_on) {
    std::unique_lock lock(m_mutex);
    m_changed.wait_until(lock, deadline, [&] {
        return stop_requested() || (wake_on == WakeOn::input_or_stop && !m_events.empty());
    });
}

}  // namespace quinzelot
