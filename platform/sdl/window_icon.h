#pragma once

#include <cstdint>
#include <vector>

struct SDL_Window;

namespace quinzelot {

// The window's icon is the 32-cell picture with each cell 2 x 2 pixels: the 64-pixel icon that
// the desktop shows from the installed files.
inline constexpr int kWindowIconPixels = 64;

// The icon as rows of RGBA bytes (kWindowIconPixels square), clear cells with alpha 0.
std::vector<std::uint8_t> window_icon_rgba();

// Gives the window the program's icon; a window manager that shows none loses nothing.
void set_window_icon(SDL_Window* window);

}  // namespace quinzelot
