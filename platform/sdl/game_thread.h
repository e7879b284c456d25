#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <thread>

#include "platform/sdl/input_queue.h"
#include "platform/seam/platform.h"

namespace quinzelot {

// The thread that runs the program while the main thread keeps the window. Destroying it ends the
// run: the program is asked to stop and joined, so it is never left running or blocked.
class GameThread {
  public:
    // Starts `program` on `platform`; `input` is the queue through which it is asked to stop.
    GameThread(const std::function<int(Platform&)>& program, Platform& platform, InputQueue& input);
    ~GameThread();
    GameThread(const GameThread&) = delete;
    GameThread& operator=(const GameThread&) = delete;

    bool finished() const { return m_finished.load(std::memory_order_acquire); }
    // Joins the thread; the program's exit status, or what it threw.
    int join();

  private:
    InputQueue& m_input;
    std::atomic<bool> m_finished = false;
    int m_exit_status = 0;
    std::exception_ptr m_failure;
    std::thread m_thread;
};

}  // namespace quinzelot
