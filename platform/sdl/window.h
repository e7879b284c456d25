#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/sdl/picture_geometry.h"
#include "platform/seam/platform.h"

namespace quinzelot {

struct WindowOptions {
    int scale = 0; /* 0: fit the desktop */
    // Only whole multiples of the game's pixels, with bars around the picture.
    bool integer_scale = false;
    Scaler scaler = Scaler::sharp;
    bool fullscreen = false;
    bool mute = false; /* the sound starts muted */
    // Where screenshots go; without it the user's pictures folder (see user_folder).
    std::optional<std::string> screenshot_folder = std::nullopt;
};

// Opens the window, runs `program` on a game thread with the window platform while the calling
// (main) thread owns SDL, and returns the program's exit status. If no window can be opened it
// prints one clear line to stderr (saying how to run headless: build/quinzelot --headless SCRIPT)
// and returns 1.
int run_in_window(const WindowOptions& options, const std::function<int(Platform&)>& program);

}  // namespace quinzelot
