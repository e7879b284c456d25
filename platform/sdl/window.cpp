#include "platform/sdl/window.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "platform/host/frame_composer.h"
#include "platform/host/user_folder.h"
#include "platform/sdl/audio_output.h"
#include "platform/sdl/compose_cache.h"
#include "platform/sdl/display_faults.h"
#include "platform/sdl/game_thread.h"
#include "platform/sdl/quiet_stderr.h"
#include "platform/sdl/renderer_choice.h"
#include "platform/sdl/window_icon.h"
#include "platform/sdl/window_loop.h"
#include "platform/sdl/window_platform.h"
#include "platform/sdl/window_run.h"

namespace quinzelot {

namespace {

// Room left on the desktop for the window's frame and title bar when the window fits the desktop.
constexpr int kDecorationAllowance = 64;
constexpr int kDefaultRefreshHz = 60;

struct WindowDeleter {
    void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
};
struct RendererDeleter {
    void operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
};
using WindowHandle = std::unique_ptr<SDL_Window, WindowDeleter>;
using RendererHandle = std::unique_ptr<SDL_Renderer, RendererDeleter>;

// SDL's video (and with it its event queue and its SIGINT/SIGTERM handling) for one run.
class VideoSession {
  public:
    VideoSession() : m_started(start_quietly()) {}
    ~VideoSession() {
        // On a display that is gone SDL's closing calls would wait for events that never come.
        if (m_started && !DisplayFaults::fault()) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        }
    }
    VideoSession(const VideoSession&) = delete;
    VideoSession& operator=(const VideoSession&) = delete;
    bool started() const { return m_started; }

  private:
    static bool start_quietly() {
        keep_compose_cache();
        const QuietStderr quiet;
        return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    }

    bool m_started;
};

// Without a display SDL falls back to its offscreen driver, which shows nothing to anyone.
bool shows_nothing() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver != nullptr &&
           (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

int report_no_window(const WindowOptions& options) {
    if (options.tell_user) {
        options.tell_user({WindowNotice::Kind::no_window, SDL_GetError()});
    }
    return 1;
}

Scaling scaling_of(const WindowOptions& options) {
    return options.integer_scale ? Scaling::whole_pixels : Scaling::fill;
}

// The window's size: that of --scale, or the largest that fits the desktop. A --scale too large
// for the desktop is reduced to the largest that fits, with one line.
Size window_size(const WindowOptions& options) {
    SDL_Rect usable{0, 0, 640, 480};
    SDL_GetDisplayUsableBounds(0, &usable);
    const Size desktop{usable.w - kDecorationAllowance, usable.h - kDecorationAllowance};
    if (options.scale == 0 && options.window_size) {
        return Size{std::max(1, std::min(options.window_size->width, desktop.width)),
                    std::max(1, std::min(options.window_size->height, desktop.height))};
    }
    const WindowSize chosen = window_size_for(options.scale, desktop, scaling_of(options));
    if (options.scale > chosen.scale) {
        remark(options.tell_user, "--scale " + std::to_string(options.scale) +
                                      " does not fit the desktop (" + std::to_string(usable.w) +
                                      " x " + std::to_string(usable.h) + "); using --scale " +
                                      std::to_string(chosen.scale));
    }
    return chosen.size;
}

WindowHandle open_window(const WindowOptions& options, Size size) {
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    WindowHandle window(SDL_CreateWindow("Quinzelot", SDL_WINDOWPOS_CENTERED,
                                         SDL_WINDOWPOS_CENTERED, size.width, size.height, flags));
    if (window) {
        set_window_icon(window.get());
    }
    return window;
}

struct WindowAndRenderer {
    WindowHandle window;
    RendererHandle renderer;
};

// SDL's software renderer into the window's own surface, drawn by SDL rather than through GL.
RendererHandle open_software_renderer(SDL_Window* window) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    return RendererHandle(SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE));
}

// The window with the renderer that costs least: the accelerated one synchronised with the
// display, unless its GL rasterises on the CPU; then SDL's software renderer, in a new window so
// that the GL the first one loaded is let go again. Either part is null when SDL cannot make it.
WindowAndRenderer open_window_and_renderer(const WindowOptions& options) {
    const Size size = window_size(options);
    WindowAndRenderer opened{open_window(options, size), nullptr};
    if (!opened.window) {
        return opened;
    }
    const bool chosen_by_user = renderer_chosen_by_user();
    if (chosen_by_user || may_have_graphics_device()) {
        opened.renderer.reset(
            SDL_CreateRenderer(opened.window.get(), -1, SDL_RENDERER_PRESENTVSYNC));
        if (opened.renderer && (chosen_by_user || !rasterises_in_software(opened.renderer.get()))) {
            return opened;
        }
        if (opened.renderer) {
            opened.renderer.reset();
            opened.window = open_window(options, size);
        }
    }
    if (opened.window) {
        opened.renderer = open_software_renderer(opened.window.get());
    }
    return opened;
}

int refresh_hz_of(SDL_Window* window) {
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(window);
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0 || mode.refresh_rate <= 0) {
        return kDefaultRefreshHz;
    }
    return mode.refresh_rate;
}

// The audio device, started, with the game's sound going to it; none without a device. A run
// muted from the start still opens it, so that the sound can be turned on while playing.
std::unique_ptr<AudioOutput> open_audio(const WindowOptions& options, WindowPlatform& platform) {
    std::unique_ptr<AudioOutput> audio = AudioOutput::open(options.tell_user);
    if (audio) {
        platform.attach_audio(*audio);
        audio->start();
    }
    if (options.mute) {
        platform.mute_switch().set(true);
        if (audio) {
            remark(options.tell_user, "sound muted (--mute)");
        }
    }
    return audio;
}

WindowState state_of(SDL_Window* window) {
    WindowState state;
    state.fullscreen = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
    if (!state.fullscreen) {
        Size size;
        SDL_GetWindowSize(window, &size.width, &size.height);
        state.windowed_size = size;
    }
    return state;
}

}  // namespace

int run_in_window(const WindowOptions& options, const std::function<int(Platform&)>& program) {
    return run_in_window(options, WindowRunOptions{}, program);
}

int run_in_window(const WindowOptions& options, const WindowRunOptions& run,
                  const std::function<int(Platform&)>& program) {
    const VideoSession video;
    if (!video.started()) {
        return report_no_window(options);
    }
    if (!run.events_pushed_by_other_threads && shows_nothing()) {
        SDL_SetError("no display");
        return report_no_window(options);
    }
    DisplayFaults display_faults;
    WindowAndRenderer opened = open_window_and_renderer(options);
    if (!opened.window || !opened.renderer) {
        return report_no_window(options);
    }
    display_faults.watch(opened.window.get());
    SDL_ShowCursor(SDL_DISABLE);
    SDL_StartTextInput();

    const int refresh_hz = refresh_hz_of(opened.window.get());
    InputQueue input;
    SharedFrame frames;
    // Outlives the game thread, so that a clip still being captured when the game ends is
    // written out.
    const ClipCapture::Tell tell_remark = [&options](const std::string& line) {
        remark(options.tell_user, line);
    };
    ClipCapture capture(frame_interval_at(ClipSink::kFramesPerSecond), tell_remark);
    WindowCapture window_capture(capture, options.open_clip,
                                 user_folder("XDG_VIDEOS_DIR", "Videos"), tell_remark);
    WindowPlatform platform(input, frames, frame_interval_at(refresh_hz));
    platform.attach_capture(capture);
    const std::unique_ptr<AudioOutput> audio = open_audio(options, platform);
    WindowLoop loop(
        {opened.window.get(), opened.renderer.get(), input, frames, platform.mute_switch(),
         options.screenshot_folder ? std::filesystem::path(*options.screenshot_folder)
                                   : user_folder("XDG_PICTURES_DIR", "Pictures"),
         options.tell_user, window_capture},
        run, scaling_of(options), options.scaler, refresh_hz);
    GameThread game(program, platform, input);
    loop.run(game);
    if (options.state_at_exit != nullptr) {
        *options.state_at_exit = state_of(opened.window.get());
    }
    int status = game.join();
    if (audio) {
        audio->stop();
    }
    if (const std::optional<std::string> fault = DisplayFaults::fault()) {
        // Left to the end of the process: destroying a window that is gone waits forever for
        // it to be unmapped.
        static_cast<void>(opened.renderer.release());
        static_cast<void>(opened.window.release());
        if (options.tell_user) {
            options.tell_user({WindowNotice::Kind::display_gone, *fault});
        }
        status = std::max(status, 1);
    }
    return status;
}

}  // namespace quinzelot
