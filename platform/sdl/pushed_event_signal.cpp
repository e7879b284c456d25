#include "platform/sdl/pushed_event_signal.h"

#include <SDL_events.h>

namespace quinzelot {

namespace {

int on_event_pushed(void* signal, SDL_Event* event) {
    // SDL adds a sentinel of its own at every poll; it is no news.
    if (event->type != SDL_POLLSENTINEL) {
        static_cast<PushedEventSignal*>(signal)->notify();
    }
    return 0;
}

}  // namespace

PushedEventSignal::PushedEventSignal() {
    SDL_AddEventWatch(on_event_pushed, this);
}

PushedEventSignal::~PushedEventSignal() {
    SDL_DelEventWatch(on_event_pushed, this);
}

void PushedEventSignal::wait_until(Clock::time_point deadline) {
    std::unique_lock lock(m_mutex);
    m_pushed.wait_until(lock, deadline, [this] { return m_pending; });
    m_pending = false;
}

void PushedEventSignal::notify() {
    {
        const std::lock_guard lock(m_mutex);
        m_pending = true;
    }
    m_pushed.notify_all();
}

}  // namespace quinzelot
