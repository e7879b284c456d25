#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/host/clip_sink.h"
#include "platform/sdl/picture_geometry.h"
#include "platform/sdl/window_notice.h"
#include "platform/seam/platform.h"

namespace quinzelot {

// How the window was when it closed: its size in window points out of fullscreen (none when it
// closed fullscreen), and whether it was fullscreen.
struct WindowState {
    std::optional<Size> windowed_size = std::nullopt;
    bool fullscreen = false;
};

struct WindowOptions {
    int scale = 0; /* 0: fit the desktop */
    // Only whole multiples of the game's pixels, with bars around the picture.
    bool integer_scale = false;
    Scaler scaler = Scaler::sharp;
    bool fullscreen = false;
    bool mute = false; /* the sound starts muted */
    // Where screenshots go; without it the user's pictures folder (see user_folder).
    std::optional<std::string> screenshot_folder = std::nullopt;
    // Where the window's notices go; none are told without it.
    TellUser tell_user = nullptr;
    // The size to open the window at where `scale` is 0 (as the window last was), in window
    // points; reduced to what fits the desktop.
    std::optional<Size> window_size = std::nullopt;
    // Where the window's state is left as it closes (untouched where none opened), or null.
    std::optional<WindowState>* state_at_exit = nullptr;
    // Opens the clips the capture key starts; empty in a build without clips.
    OpenClip open_clip = nullptr;
};

// Opens the window, runs `program` on a game thread with the window platform while the calling
// (main) thread owns SDL, and returns the program's exit status. If no window can be opened, it
// tells the user so (WindowNotice::Kind::no_window) and returns 1. If the window is destroyed
// from outside or the X server goes away, the game ends as if the window had been closed, and
// it tells the user (display_gone) and returns 1.
int run_in_window(const WindowOptions& options, const std::function<int(Platform&)>& program);

// The window is built as a module of its own (window_module.cpp), which the program loads only
// when it opens a window: the file, and the name of its run_in_window.
inline constexpr const char* kWindowModuleFile = "quinzelot-window.so";
inline constexpr const char* kWindowModuleEntry = "quinzelot_run_in_window";
using RunInWindow = int(const WindowOptions&, const std::function<int(Platform&)>&);

}  // namespace quinzelot
