#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>

#include "platform/host/frame_image.h"
#include "platform/seam/display.h"

namespace quinzelot {

// The latest composed frame, handed from the game thread to the main thread that presents it,
// and the wall time by which the main thread wants the next one. A copy under a lock, of only
// the pixel rows that changed: the moving gun changes two of the 200.
class SharedFrame {
  public:
    using Clock = std::chrono::steady_clock;

    // Game thread: `frame` becomes the latest frame; it differs from the one published before
    // only in its `changed_rows` of pixels and in what is not pixels.
    void publish(const Display& frame, RowBand changed_rows);
    // Main thread: brings `out`, the frame it took last (or a fresh Display before the first),
    // up to the latest frame if that is newer; returns the pixel rows that changed, or nullopt
    // when no newer frame was there.
    std::optional<RowBand> take_newer(Display& out);

    // Main thread, before it sleeps for longer than a frame: the next publish() wakes it with
    // push_wake_event(). False, and nothing asked, when a newer frame is there already.
    bool wake_on_publish();
    // Main thread, awake again: publishing wakes nobody.
    void publish_wakes_nobody() { m_wake_on_publish.store(false); }

    // Main thread: the next frame should end at `due`, just before it is presented.
    void want_next_frame_by(Clock::time_point due);
    // Game thread: the time last asked for, if it changed since the last call.
    std::optional<Clock::time_point> take_new_due_time();

  private:
    std::mutex m_mutex;
    Display m_frame;
    // The rows changed since the main thread took a frame.
    RowBand m_rows_not_taken;
    std::uint64_t m_published = 0;
    std::uint64_t m_taken = 0;
    std::atomic<bool> m_wake_on_publish{false};
    // Nanoseconds since the steady clock's epoch, so that the game thread reads it without a
    // lock at every step; 0 while nothing was asked for.
    std::atomic<Clock::rep> m_due{0};
    Clock::rep m_due_taken = 0;
};

}  // namespace quinzelot
