#pragma once

#include <chrono>
#include <thread>

namespace quinzelot {

// The window's main thread waits here for host events instead of in SDL's wait: until another
// thread puts an event into SDL's queue, the window system's connection has something to read,
// or a deadline. Under X11, SDL's own wait is armed to wake itself through a second connection
// to the server, written to whenever an event is queued meanwhile; when the server dies that
// connection's loss ends the process in Xlib, before the game can end in order. Registered with
// SDL for its lifetime; made on the thread that waits.
class PushedEventSignal {
  public:
    using Clock = std::chrono::steady_clock;

    PushedEventSignal();
    ~PushedEventSignal();
    PushedEventSignal(const PushedEventSignal&) = delete;
    PushedEventSignal& operator=(const PushedEventSignal&) = delete;

    // Blocks until an event was pushed since the last call, `connection_fd` can be read (none
    // when negative), or `deadline` (never at Clock::time_point::max()). SDL's queue, and the
    // events Xlib has read off the connection, must have been drained before.
    void wait_until(Clock::time_point deadline, int connection_fd);
    // Any thread: an event was pushed.
    void notify();
    // Whether the calling thread is the one that waits (its own pushes need no wake-up).
    bool is_waiting_thread() const { return std::this_thread::get_id() == m_waiting_thread; }

  private:
    // An eventfd; -1 if none could be made, and then only the connection and the deadline end a
    // wait.
    int m_pushed_fd;
    std::thread::id m_waiting_thread;
};

// Any thread: wakes the main thread's wait with an event that means nothing else (SDL_USEREVENT),
// for news that comes by another way than SDL's queue.
void push_wake_event();

}  // namespace quinzelot
