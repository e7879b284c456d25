#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

#include "platform/seam/input_event.h"

namespace quinzelot {

// What ends a blocking wait of the game thread besides its deadline.
enum class WakeOn { stop, input_or_stop };

// The input the window's main thread hands to the game thread, and the request to stop the run.
// Pointer motion is coalesced so that a fast mouse cannot flood the queue.
class InputQueue {
  public:
    using Clock = std::chrono::steady_clock;

    // Main thread: a key event, in the order it happened.
    void push_key(const KeyEvent& key);
    // Main thread: the pointer state now. Dropped when it equals the last one pushed; replaces a
    // pointer state with the same buttons at the back of the queue that the game has not taken
    // yet.
    void push_mouse(const MouseState& mouse);
    // Any thread: the host ends the run; every wait ends at once.
    void request_stop();

    // Game thread: the oldest waiting event.
    std::optional<InputEvent> pop();
    bool stop_requested() const { return m_stop.load(std::memory_order_acquire); }
    // Game thread: blocks until `deadline`, a stop, or (with WakeOn::input_or_stop) an event waits.
    void wait_until(Clock::time_point deadline, WakeOn wake_on);

  private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<InputEvent> m_events;
    // Whether m_events holds anything, readable without the lock: the game polls for input at
    // every step, a hundred thousand times a second while it busy-waits, and almost always
    // finds none.
    std::atomic<bool> m_has_events = false;
    std::optional<MouseState> m_last_mouse;
    std::atomic<bool> m_stop = false;
};

}  // namespace quinzelot
