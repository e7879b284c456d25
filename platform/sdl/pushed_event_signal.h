#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace quinzelot {

// Wakes the window's main thread when any thread puts an event into SDL's queue, for video
// drivers that SDL cannot wait on. Registered with SDL for its lifetime.
class PushedEventSignal {
  public:
    using Clock = std::chrono::steady_clock;

    PushedEventSignal();
    ~PushedEventSignal();
    PushedEventSignal(const PushedEventSignal&) = delete;
    PushedEventSignal& operator=(const PushedEventSignal&) = delete;

    // Blocks until an event was pushed since the last call, or until `deadline`.
    void wait_until(Clock::time_point deadline);
    // Any thread: an event was pushed.
    void notify();

  private:
    std::mutex m_mutex;
    std::condition_variable m_pushed;
    bool m_pending = false;
};

}  // namespace quinzelot
