#include "platform/sdl/window_loop.h"

#include "platform/sdl/display_faults.h"
#include "platform/sdl/screenshot_file.h"
#include "platform/sdl/x11_display.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <thread>

namespace quinzelot {

namespace {

// The game thread ends a frame at its first step from this long before the present on. It runs
// ahead of the wall clock, not behind, so the frame is ready by then unless the host stalls it.
constexpr auto kFrameLead = std::chrono::microseconds(250);
// Pointer motion is handed to the game once per frame, this long before the present: late enough
// to be the latest, early enough that the game, which may run a millisecond ahead of the wall
// clock, takes it before it ends the frame. Until then a moving pointer does not wake the loop:
// it would at every motion event, hundreds of times a second with a fast mouse, and the game
// thread with it.
constexpr auto kMotionDrainLead = std::chrono::microseconds(1500);
// SDL's wait for events may overshoot its timeout by a millisecond; the last stretch before a
// present is slept without it. The loop's own wait needs none: its timeout is kept to the
// microsecond as a sleep's is, so a frame with nothing new costs one wake-up, not two.
constexpr auto kLastStretch = std::chrono::milliseconds(1);
// Where presenting waits for the refresh, it starts this long before the refresh is due: time
// enough to draw a 320 x 200 picture, short enough to keep the frame fresh.
constexpr auto kPresentLead = std::chrono::milliseconds(1);
// The first present comes this long after the loop starts: the game thread, which starts with
// it, draws its first screen within a millisecond or so. Presenting at once would show an empty
// picture and leave the game's first screen to the next present, a refresh later.
constexpr auto kFirstPresentDelay = std::chrono::milliseconds(4);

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

}  // namespace

WindowLoop::WindowLoop(const Parts& parts, const WindowRunOptions& run, Scaling scaling,
                       Scaler scaler, int refresh_hz)
    : m_parts(parts),
      m_scaling(scaling),
      m_interval(std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(1)) / refresh_hz),
      m_present_waits_for_refresh(present_waits_for_refresh(parts.renderer)),
      m_x11_connection_fd(x11_connection_fd(parts.window)),
      m_waits_itself(run.events_pushed_by_other_threads || m_x11_connection_fd >= 0),
      m_translator(parts.input),
      m_presenter(parts.renderer, scaling, scaler, run.frame_drawn),
      m_next_present(Clock::now() + kFirstPresentDelay) {
    map_pointer();
}

void WindowLoop::run(const GameThread& game) {
    while (!game.finished()) {
        // A display that is gone ends the game as closing the window does.
        if (DisplayFaults::fault()) {
            m_parts.input.request_stop();
        }
        if (m_waits_itself && !m_took_frame) {
            sleep_while_nothing_new();
        }
        m_parts.frames.want_next_frame_by(m_next_present - kFrameLead);
        handle_events_until(m_next_present);
        present_frame();
    }
}

// The game showed nothing new at the last present. Until it publishes a frame, a host event
// comes or the text screen blinks, the presents would show the same picture: the loop sleeps
// through them instead of waking for each. The frames it asks of the game meanwhile keep to the
// grid they were asked on, which the next present after the sleep also keeps to.
void WindowLoop::sleep_while_nothing_new() {
    if (DisplayFaults::fault()) {
        return;
    }
    const auto now = Clock::now();
    const std::optional<Clock::time_point> change = m_presenter.next_change_after(now);
    if (change && *change <= m_next_present) {
        return;
    }
    // Xlib may have read events off the connection while presenting.
    SDL_PumpEvents();
    if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) || !m_parts.frames.wake_on_publish()) {
        return;
    }
    const Clock::time_point present_at_change =
        change ? first_present_at_or_after(*change) : Clock::time_point::max();
    m_pushed_event.wait_until(present_at_change, m_x11_connection_fd);
    m_parts.frames.publish_wakes_nobody();
    const auto woke = Clock::now();
    m_next_present =
        woke >= present_at_change ? present_at_change : first_present_at_or_after(woke);
}

WindowLoop::Clock::time_point WindowLoop::first_present_at_or_after(Clock::time_point time) const {
    if (time <= m_next_present) {
        return m_next_present;
    }
    const auto intervals = (time - m_next_present + m_interval - Clock::duration(1)) / m_interval;
    return m_next_present + intervals * m_interval;
}

void WindowLoop::handle_events_until(Clock::time_point deadline) {
    const Clock::time_point drain_at = deadline - kMotionDrainLead;
    bool motion_waits = false;
    for (;;) {
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) {
            motion_waits = motion_waits || event.type == SDL_MOUSEMOTION;
            handle(event);
        }
        const auto now = Clock::now();
        const auto left = deadline - now;
        if (left <= Clock::duration::zero()) {
            return;
        }
        if (motion_waits && now < drain_at) {
            // The motion that comes meanwhile waits in SDL's queue, and keys and buttons with it.
            std::this_thread::sleep_until(drain_at);
            continue;
        }
        if (m_waits_itself) {
            // After a display fault the connection may read as ready for ever (a lost one
            // does); the game is ending by then.
            const bool display_faulted = DisplayFaults::fault().has_value();
            m_pushed_event.wait_until(deadline, display_faulted ? -1 : m_x11_connection_fd);
            continue;
        }
        if (left <= kLastStretch) {
            std::this_thread::sleep_until(deadline);
            continue;
        }
        // Whole milliseconds, ending within the last stretch.
        const auto wait_ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(left - kLastStretch);
        if (SDL_WaitEventTimeout(&event, static_cast<int>(wait_ms.count()) + 1) != 0) {
            motion_waits = motion_waits || event.type == SDL_MOUSEMOTION;
            handle(event);
        }
    }
}

void WindowLoop::handle(const SDL_Event& event) {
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
        remark(m_parts.tell_user, "no sound: the audio device is gone; the game goes on silently");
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
            save_screenshot(m_presenter.display(), m_parts.screenshot_folder, m_parts.tell_user);
            return;
        case HostShortcut::toggle_mute:
            m_parts.mute.toggle();
            return;
        case HostShortcut::toggle_capture:
            m_parts.capture.toggle();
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
    const std::optional<RowBand> changed_rows = m_parts.frames.take_newer(m_frame);
    m_took_frame = changed_rows.has_value();
    if (changed_rows) {
        m_presenter.show(m_frame, *changed_rows);
    }
    if (m_presenting && !m_presenter.present(Clock::now())) {
        // The game may still be ending; it does so without a picture.
        remark(m_parts.tell_user,
               std::string("cannot draw the window any more (") + SDL_GetError() + ")");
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
