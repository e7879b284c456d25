#pragma once

#include <cstdlib>

namespace quinzelot {

// The window benchmarks run under SDL's offscreen driver with its software renderer and the dummy
// audio device, unless the environment names others.
inline void use_offscreen_window() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("SDL_RENDER_DRIVER", "software", 0);
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 0);
}

}  // namespace quinzelot
