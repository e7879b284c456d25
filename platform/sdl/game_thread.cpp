#include "platform/sdl/game_thread.h"

#include <pthread.h>

#include "platform/sdl/pushed_event_signal.h"

namespace quinzelot {

GameThread::GameThread(const std::function<int(Platform&)>& program, Platform& platform,
                       InputQueue& input)
    : m_input(input), m_thread([this, &program, &platform] {
          // Named, so that the process's threads can be told apart when measured.
          pthread_setname_np(pthread_self(), "game");
          try {
              m_exit_status = program(platform);
          } catch (const HostStop& stop) {
              m_exit_status = stop.exit_status;
          } catch (...) {
              m_failure = std::current_exception();
          }
          m_finished.store(true, std::memory_order_release);
          // The window's loop may be asleep with nothing to show.
          push_wake_event();
      }) {}

GameThread::~GameThread() {
    if (m_thread.joinable()) {
        m_input.request_stop();
        m_thread.join();
    }
}

int GameThread::join() {
    m_thread.join();
    if (m_failure) {
        std::rethrow_exception(m_failure);
    }
    return m_exit_status;
}

}  // namespace quinzelot
