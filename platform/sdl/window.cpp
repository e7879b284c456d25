#include "platform/sdl/window.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "platform/sdl/audio_output.h"
#include "platform/sdl/game_thread.h"
#include "platform/sdl/input_translator.h"
#include "platform/sdl/screen_presenter.h"
#include "platform/sdl/window_platform.h"

namespace quinzelot {

namespace {

using SteadyClock = std::chrono::steady_clock;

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
    VideoSession() : m_started(SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {}
    ~VideoSession() {
        if (m_started) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        }
    }
    VideoSession(const VideoSession&) = delete;
    VideoSession& operator=(const VideoSession&) = delete;
    bool started() const { return m_started; }

  private:
    bool m_started;
};

int report_no_window() {
    std::fprintf(stderr,
                 "quinzelot: cannot open a window (%s); to play without one, run "
                 "build/quinzelot --headless SCRIPT\n",
                 SDL_GetError());
    return 1;
}

WindowHandle open_window(const WindowOptions& options) {
    SDL_Rect usable{0, 0, 640, 480};
    SDL_GetDisplayUsableBounds(0, &usable);
    const Size size = window_size_for(
        options.scale, Size{usable.w - kDecorationAllowance, usable.h - kDecorationAllowance});
    Uint32 flags = SDL_WINDOW_RESIZABLE;
    if (options.fullscreen) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    return WindowHandle(SDL_CreateWindow("Quinzelot", SDL_WINDOWPOS_CENTERED,
                                         SDL_WINDOWPOS_CENTERED, size.width, size.height, flags));
}

RendererHandle open_renderer(SDL_Window* window) {
    if (SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC)) {
        return RendererHandle(renderer);
    }
    return RendererHandle(SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE));
}

int refresh_hz_of(SDL_Window* window) {
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(window);
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0 || mode.refresh_rate <= 0) {
        return kDefaultRefreshHz;
    }
    return mode.refresh_rate;
}

Rect picture_in_window(SDL_Window* window) {
    Size size;
    SDL_GetWindowSize(window, &size.width, &size.height);
    return picture_rect(size);
}

// Keeps the main loop at the display's refresh where presenting does not wait for it (no vsync, a
// hidden window, nothing new to draw), so that it does not spin.
class FramePacer {
  public:
    explicit FramePacer(int refresh_hz)
        : m_interval(std::chrono::duration_cast<SteadyClock::duration>(std::chrono::seconds(1)) /
                     refresh_hz),
          m_last(SteadyClock::now()) {}

    void frame_presented() {
        const auto now = SteadyClock::now();
        const auto due = m_last + m_interval;
        // A present that waited for the refresh returns close to the due time; one that did not
        // returns much earlier.
        if (due - now > m_interval / 4) {
            std::this_thread::sleep_until(due);
            m_last = due;
        } else {
            m_last = now;
        }
    }

  private:
    SteadyClock::duration m_interval;
    SteadyClock::time_point m_last;
};

void window_changed(const SDL_WindowEvent& event, SDL_Window* window, InputTranslator& translator,
                    ScreenPresenter& presenter) {
    if (event.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        translator.picture_moved(picture_in_window(window));
        presenter.invalidate();
    } else if (event.event == SDL_WINDOWEVENT_EXPOSED) {
        presenter.invalidate();
    }
}

// The main thread's part of a run: events in, frames out, until the game thread has finished.
void run_main_loop(SDL_Window* window, SDL_Renderer* renderer, InputQueue& input,
                   SharedFrame& frames, const GameThread& game, int refresh_hz) {
    InputTranslator translator(input);
    translator.picture_moved(picture_in_window(window));
    ScreenPresenter presenter(renderer);
    FramePacer pacer(refresh_hz);
    Display display;
    bool presenting = true;
    while (!game.finished()) {
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) {
            if (event.type == SDL_QUIT) {
                input.request_stop();
            } else if (event.type == SDL_WINDOWEVENT) {
                window_changed(event.window, window, translator, presenter);
            } else {
                translator.handle(event);
            }
        }
        if (frames.take_newer(display)) {
            presenter.show(display);
        }
        if (presenting && !presenter.present(SteadyClock::now())) {
            // The game may still be ending; it does so without a picture.
            std::fprintf(stderr, "quinzelot: cannot draw the window any more (%s)\n",
                         SDL_GetError());
            presenting = false;
        }
        pacer.frame_presented();
    }
}

// The audio device, started, with the game's sound going to it; none without a device. A run
// muted from the start still opens it, so that the sound can be turned on while playing.
std::unique_ptr<AudioOutput> open_audio(const WindowOptions& options, WindowPlatform& platform) {
    std::unique_ptr<AudioOutput> audio = AudioOutput::open();
    if (audio) {
        platform.attach_audio(audio->ring(), audio->target_fill_samples());
        audio->start();
    }
    if (options.mute) {
        platform.set_muted(true);
        if (audio) {
            std::fputs("quinzelot: sound muted (--mute)\n", stderr);
        }
    }
    return audio;
}

}  // namespace

int run_in_window(const WindowOptions& options, const std::function<int(Platform&)>& program) {
    const VideoSession video;
    if (!video.started()) {
        return report_no_window();
    }
    const WindowHandle window = open_window(options);
    if (!window) {
        return report_no_window();
    }
    const RendererHandle renderer = open_renderer(window.get());
    if (!renderer) {
        return report_no_window();
    }
    SDL_ShowCursor(SDL_DISABLE);
    SDL_StartTextInput();

    const int refresh_hz = refresh_hz_of(window.get());
    InputQueue input;
    SharedFrame frames;
    WindowPlatform platform(input, frames, kTimerHz / static_cast<MachineTime>(refresh_hz));
    const std::unique_ptr<AudioOutput> audio = open_audio(options, platform);
    GameThread game(program, platform, input);
    run_main_loop(window.get(), renderer.get(), input, frames, game, refresh_hz);
    if (audio) {
        audio->stop();
    }
    return game.join();
}

}  // namespace quinzelot
