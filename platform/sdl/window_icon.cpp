/*
 * Turns the icon's character grid into RGBA bytes through the game's palette and gives them to SDL
 * as the window's icon.
 */
#include "platform/sdl/window_icon.h"

#include <SDL.h>

#include <cstddef>

#include "platform/sdl/window_icon_pixels.h"
#include "platform/seam/display.h"

namespace quinzelot {

namespace {

// The grid must divide the icon evenly; with a remainder the cell index below would run past the
// last row.
constexpr int kPixelsPerCell = kWindowIconPixels / kWindowIconCells;
constexpr int kBytesPerPixel = 4;

// The colour index a cell's character names, or -1 for a clear cell.
int colour_index(char cell) {
    if (cell >= '0' && cell <= '9') {
        return cell - '0';
    }
    // Letters go on from the digits, so 'C' gives 12; lower case counts as clear.
    if (cell >= 'A' && cell <= 'F') {
        return cell - 'A' + 10;
    }
    return -1;
}

}  // namespace

std::vector<std::uint8_t> window_icon_rgba() {
    std::vector<std::uint8_t> rgba(
        static_cast<std::size_t>(kWindowIconPixels * kWindowIconPixels * kBytesPerPixel), 0);
    const auto& cells = window_icon_cells();
    for (int y = 0; y < kWindowIconPixels; ++y) {
        for (int x = 0; x < kWindowIconPixels; ++x) {
            const int index = colour_index(cells[static_cast<std::size_t>(y / kPixelsPerCell)]
                                                [static_cast<std::size_t>(x / kPixelsPerCell)]);
            // The buffer starts as zeros, so a skipped pixel stays fully transparent.
            if (index < 0) {
                continue;
            }
            const Rgb colour = kPalette[static_cast<std::size_t>(index)];
            // Pixel (3, 1) lies in cell column 1 of row 0 and starts at byte (64 + 3) * 4 = 268.
            std::uint8_t* pixel =
                &rgba[static_cast<std::size_t>((y * kWindowIconPixels + x) * kBytesPerPixel)];
            pixel[0] = colour.r;
            pixel[1] = colour.g;
            pixel[2] = colour.b;
            pixel[3] = 255;
        }
    }
    return rgba;
}

void set_window_icon(SDL_Window* window) {
    std::vector<std::uint8_t> rgba = window_icon_rgba();
    // The surface uses the vector's memory without copying it, so `rgba` must live until the
    // surface is freed.
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
        rgba.data(), kWindowIconPixels, kWindowIconPixels, 32, kWindowIconPixels * kBytesPerPixel,
        SDL_PIXELFORMAT_RGBA32);
    if (icon == nullptr) {
        return;
    }
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}

}  // namespace quinzelot
