#pragma once

#include <SDL_render.h>

#include <functional>

#include "platform/sdl/window.h"

namespace quinzelot {

// How the window runs where no player's desktop drives it: the tests and the benchmarks, which
// play the window from threads of their own. A player's window runs with the defaults.
struct WindowRunOptions {
    // Every host event is pushed by another thread, and a video driver that shows nothing (SDL's
    // offscreen driver) is accepted: the loop sleeps until an event is pushed rather than in
    // SDL's wait, which polls every millisecond where no window system wakes it.
    bool events_pushed_by_other_threads = false;
    // Called on the main thread with the renderer each time a frame is drawn, before it is
    // presented: the only time a renderer's picture can be read back.
    std::function<void(SDL_Renderer*)> frame_drawn = nullptr;
};

// run_in_window (window.h) with the run's options.
int run_in_window(const WindowOptions& options, const WindowRunOptions& run,
                  const std::function<int(Platform&)>& program);

}  // namespace quinzelot
