#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>

#include "platform/seam/display.h"

namespace quinzelot {

// The latest composed frame, handed from the game thread to the main thread that presents it,
// and the wall time by which the main thread wants the next one. A copy under a lock: a Display
// is small enough that copying beats any sharing scheme.
class SharedFrame {
  public:
    using Clock = std::chrono::steady_clock;

    // Game thread: `frame` becomes the latest frame.
    void publish(const Display& frame);
    // Main thread: copies the latest frame into `out` if it is newer than the one taken last;
    // returns whether it did.
    bool take_newer(Display& out);

    // Main thread: the next frame should end at `due`, just before it is presented.
    void want_next_frame_by(Clock::time_point due);
    // Game thread: the time last asked for, if it changed since the last call.
    std::optional<Clock::time_point> take_new_due_time();

  private:
    std::mutex m_mutex;
    Display m_frame;
    std::uint64_t m_published = 0;
    std::uint64_t m_taken = 0;
    // Nanoseconds since the steady clock's epoch, so that the game thread reads it without a
    // lock at every step; 0 while nothing was asked for.
    std::atomic<Clock::rep> m_due{0};
    Clock::rep m_due_taken = 0;
};

}  // namespace quinzelot
