#pragma once

#include <SDL_render.h>
#include <SDL_video.h>

#include <chrono>
#include <filesystem>

#include "platform/sdl/game_thread.h"
#include "platform/sdl/host_shortcuts.h"
#include "platform/sdl/input_queue.h"
#include "platform/sdl/input_translator.h"
#include "platform/sdl/mute_switch.h"
#include "platform/sdl/picture_geometry.h"
#include "platform/sdl/pushed_event_signal.h"
#include "platform/sdl/screen_presenter.h"
#include "platform/sdl/shared_frame.h"
#include "platform/sdl/window_capture.h"
#include "platform/sdl/window_notice.h"
#include "platform/sdl/window_run.h"

namespace quinzelot {

// The main thread's part of a run: host events in (forwarded to the game the moment they come,
// but pointer motion once a frame), frames out at the display's refresh. Each frame is asked of the
// game thread for just before its present, so that a frame shows input that came up to about a
// millisecond before it.
class WindowLoop {
  public:
    using Clock = std::chrono::steady_clock;

    struct Parts {
        SDL_Window* window;
        SDL_Renderer* renderer;
        InputQueue& input;
        SharedFrame& frames;
        MuteSwitch& mute;
        std::filesystem::path screenshot_folder;
        // Where the loop's remarks go (a screenshot written, the sound lost).
        TellUser tell_user;
        WindowCapture& capture;
    };
    WindowLoop(const Parts& parts, const WindowRunOptions& run, Scaling scaling, Scaler scaler,
               int refresh_hz);

    // Runs until the game thread has finished.
    void run(const GameThread& game);

  private:
    // Sleeps past the coming presents while they would show nothing new.
    void sleep_while_nothing_new();
    // The first present of the loop's grid of refreshes at or after `time`.
    Clock::time_point first_present_at_or_after(Clock::time_point time) const;
    // Handles host events until `deadline`, sleeping while there are none.
    void handle_events_until(Clock::time_point deadline);
    void handle(const SDL_Event& event);
    void carry_out(HostShortcut shortcut);
    void report_sound_lost();
    void window_changed(const SDL_WindowEvent& event);
    void map_pointer();
    void present_frame();
    // The time of the next present, from the time the last one returned.
    void schedule_next_present(Clock::time_point presented_at);

    Parts m_parts;
    Scaling m_scaling;
    Clock::duration m_interval;
    // Whether presenting waits for the display's refresh, so that its return marks one.
    bool m_present_waits_for_refresh;
    // The X connection's file descriptor, or -1 under another video driver.
    int m_x11_connection_fd;
    // Whether the loop waits for host events itself (m_pushed_event) rather than in SDL's wait:
    // under X11, and where host events are only ever pushed by other threads (SDL's wait polls
    // every millisecond there).
    bool m_waits_itself;
    PushedEventSignal m_pushed_event;
    InputTranslator m_translator;
    ScreenPresenter m_presenter;
    HostShortcuts m_shortcuts;
    Display m_frame;
    Clock::time_point m_next_present;
    bool m_presenting = true;
    // Whether the last present took a new frame from the game.
    bool m_took_frame = true;
    bool m_sound_lost = false;
};

}  // namespace quinzelot
