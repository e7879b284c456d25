#include "platform/sdl/window_loop.h"

#include "platform/sdl/display_faults.h"
#include "platform/sdl/screenshot_file.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <thread>

namespace quinzelot {

namespace {

// The game thread ends a frame at its first step from this long before the present on. It runs
// ahead of the wall clock, not behind, so the frame is ready by then unless the host stalls it.
constexpr auto kFrameLead = std::chrono::microseconds(250);
// SDL's wait for events may overshoot its timeout by a millisecond. While the player is at the
// keys or the mouse, the last stretch before a present is slept precisely instead, in short steps
// that still forward what comes, so that an event up to the frame's cut is in the frame rather
// than the next one. Once nothing has come for a while, the loop wakes once for that stretch:
// the next event is still forwarded the moment it comes, unless it falls in the last
// millisecond before a present, and an idle game costs the host far fewer wake-ups.
constexpr auto kPreciseSleep = std::chrono::milliseconds(2);
constexpr auto kPreciseStep = std::chrono::microseconds(200);
constexpr auto kPlayerActiveFor = std::chrono::milliseconds(500);
// Where presenting waits for the refresh, it starts this long before the refresh is due: time
// enough to draw a 320 x 200 picture, short enough to keep the frame fresh.
constexpr auto kPresentLead = std::chrono::milliseconds(1);

Size window_points(SDL_Window* window) {
    Size size;
    SDL_GetWindowSize(window, &size.width, &size.height);
    return size;
}

Size renderer_pixels(SDL_Renderer* renderer) {
    Size size;
    SDL_GetRendererOutputSize(renderer, &size.width, &size.height);
    return size;
}

bool present_waits_for_refresh(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    return SDL_GetRendererInfo(renderer, &info) == 0 &&
           (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
}

bool is_player_input(const SDL_Event& event) {
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            return true;
        default:
            return false;
    }
}

}  // namespace

WindowLoop::WindowLoop(const Parts& parts, const WindowRunOptions& run, Scaling scaling,
                       Scaler scaler, int refresh_hz)
    : m_parts(parts),
      m_scaling(scaling),
      m_interval(std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(1)) / refresh_hz),
      m_present_waits_for_refresh(present_waits_for_refresh(parts.renderer)),
      m_events_come_from_other_threads(run.events_pushed_by_other_threads),
      m_translator(parts.input),
      m_presenter(parts.renderer, scaling, scaler, run.frame_drawn),
      m_next_present(Clock::now()) {
    map_pointer();
}

void WindowLoop::run(const GameThread& game) {
    while (!game.finished()) {
        // A display that is gone ends the game as closing the window does.
        if (DisplayFaults::fault()) {
            m_parts.input.request_stop();
        }
        m_parts.frames.want_next_frame_by(m_next_present - kFrameLead);
        handle_events_until(m_next_present);
        present_frame();
    }
}

void WindowLoop::handle_events_until(Clock::time_point deadline) {
    for (;;) {
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) {
            handle(event);
        }
        const auto now = Clock::now();
        const auto left = deadline - now;
        if (left <= Clock::duration::zero()) {
            return;
        }
        const bool precise = now - m_player_input_at < kPlayerActiveFor;
        const auto sleep_from = precise ? kPreciseSleep : std::chrono::milliseconds(1);
        if (left <= sleep_from) {
            std::this_thread::sleep_until(precise ? std::min(deadline, now + kPreciseStep)
                                                  : deadline);
            continue;
        }
        if (m_events_come_from_other_threads) {
            m_pushed_event.wait_until(deadline - sleep_from);
            continue;
        }
        // Whole milliseconds, ending within the last stretch.
        const auto wait_ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(left - sleep_from);
        if (SDL_WaitEventTimeout(&event, static_cast<int>(wait_ms.count()) + 1) != 0) {
            handle(event);
        }
    }
}

void WindowLoop::handle(const SDL_Event& event) {
    if (is_player_input(event)) {
        m_player_input_at = Clock::now();
    }
    switch (event.type) {
        case SDL_QUIT:
            m_parts.input.request_stop();
            return;
        case SDL_WINDOWEVENT:
            window_changed(event.window);
            return;
        case SDL_AUDIODEVICEREMOVED:
            if (event.adevice.iscapture == 0) {
                report_sound_lost();
            }
            return;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const ShortcutMatch match = m_shortcuts.match(event.key);
            if (match.action) {
                carry_out(*match.action);
            }
            if (match.taken) {
                return;
            }
            break;
        }
        default:
            break;
    }
    m_translator.handle(event);
}

// The device takes no more samples; the game thread's pushes find the ring full and are dropped,
// so the game goes on as before, only silent.
void WindowLoop::report_sound_lost() {
    if (!m_sound_lost) {
        m_sound_lost = true;
        std::fputs("quinzelot: no sound: the audio device is gone; the game goes on silently\n",
                   stderr);
    }
}

void WindowLoop::carry_out(HostShortcut shortcut) {
    switch (shortcut) {
        case HostShortcut::toggle_fullscreen: {
            const bool full = (SDL_GetWindowFlags(m_parts.window) & SDL_WINDOW_FULLSCREEN) != 0;
            SDL_SetWindowFullscreen(m_parts.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
            return;
        }
        case HostShortcut::screenshot:
            save_screenshot(m_presenter.display(), m_parts.screenshot_folder);
            return;
        case HostShortcut::toggle_mute:
            m_parts.mute.toggle();
            return;
    }
}

void WindowLoop::window_changed(const SDL_WindowEvent& event) {
    if (event.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        map_pointer();
        m_presenter.invalidate();
    } else if (event.event == SDL_WINDOWEVENT_EXPOSED) {
        m_presenter.invalidate();
    }
}

void WindowLoop::map_pointer() {
    const Size pixels = renderer_pixels(m_parts.renderer);
    m_translator.picture_moved(picture_rect(pixels, m_scaling), window_points(m_parts.window),
                               pixels);
}

void WindowLoop::present_frame() {
    if (m_parts.frames.take_newer(m_frame)) {
        m_presenter.show(m_frame);
    }
    if (m_presenting && !m_presenter.present(Clock::now())) {
        // The game may still be ending; it does so without a picture.
        std::fprintf(stderr, "quinzelot: cannot draw the window any more (%s)\n", SDL_GetError());
        m_presenting = false;
    }
    schedule_next_present(Clock::now());
}

void WindowLoop::schedule_next_present(Clock::time_point presented_at) {
    if (m_present_waits_for_refresh && m_presenter.presented_last_time()) {
        // The present returned at a refresh: the next one is due an interval later.
        m_next_present = presented_at + m_interval - kPresentLead;
        return;
    }
    m_next_present += m_interval;
    if (m_next_present < presented_at) {
        // Fallen behind (a stall of the host): start afresh rather than race.
        m_next_present = presented_at + m_interval;
    }
}

}  // namespace quinzelot
