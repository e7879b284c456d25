#include "platform/sdl/pushed_event_signal.h"

#include <SDL_events.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>

namespace quinzelot {

namespace {

int on_event_pushed(void* signal_pointer, SDL_Event* event) {
    auto* signal = static_cast<PushedEventSignal*>(signal_pointer);
    // SDL adds a sentinel of its own at every poll, and the waiting thread adds the events it
    // pumps itself before it looks at the queue: no news either.
    if (event->type != SDL_POLLSENTINEL && !signal->is_waiting_thread()) {
        signal->notify();
    }
    return 0;
}

timespec timespec_of(PushedEventSignal::Clock::duration left) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(left - seconds);
    return {static_cast<time_t>(seconds.count()), static_cast<long>(nanoseconds.count())};
}

}  // namespace

PushedEventSignal::PushedEventSignal()
    : m_pushed_fd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)),
      m_waiting_thread(std::this_thread::get_id()) {
    SDL_AddEventWatch(on_event_pushed, this);
}

PushedEventSignal::~PushedEventSignal() {
    SDL_DelEventWatch(on_event_pushed, this);
    if (m_pushed_fd >= 0) {
        close(m_pushed_fd);
    }
}

void PushedEventSignal::wait_until(Clock::time_point deadline, int connection_fd) {
    // A negative descriptor is skipped by ppoll.
    std::array<pollfd, 2> watched{pollfd{m_pushed_fd, POLLIN, 0}, pollfd{connection_fd, POLLIN, 0}};
    // An interruption by a signal ends a wait early, as an event would.
    if (deadline == Clock::time_point::max()) {
        static_cast<void>(ppoll(watched.data(), watched.size(), nullptr, nullptr));
    } else if (const auto left = deadline - Clock::now(); left > Clock::duration::zero()) {
        const timespec timeout = timespec_of(left);
        static_cast<void>(ppoll(watched.data(), watched.size(), &timeout, nullptr));
    }
    std::uint64_t pushes = 0;
    // Nothing pushed since the last wait reads as EAGAIN: the count is clear either way.
    while (read(m_pushed_fd, &pushes, sizeof pushes) < 0 && errno == EINTR) {
    }
}

void PushedEventSignal::notify() {
    const std::uint64_t one = 1;
    // EAGAIN means the count is already as high as it goes: the waiter wakes all the same.
    while (write(m_pushed_fd, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

void push_wake_event() {
    SDL_Event event{};
    event.type = SDL_USEREVENT;
    // Fails only when SDL's queue is full or gone; a full queue wakes the loop all the same.
    static_cast<void>(SDL_PushEvent(&event));
}

}  // namespace quinzelot
