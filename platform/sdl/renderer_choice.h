#pragma once

#include <SDL_render.h>

namespace quinzelot {

// Whether `renderer` draws through an OpenGL whose rasteriser runs on the CPU (Mesa's llvmpipe
// or softpipe, as on a machine or virtual machine without a graphics driver). Such a GL costs
// far more to draw the scaled picture than SDL's own software renderer, and loads a compiler
// of its own into memory.
bool rasterises_in_software(SDL_Renderer* renderer);

// Whether a graphics driver may be there for GL to draw with. On Linux one needs a device node:
// without /dev/dri or NVIDIA's, every GL is a software rasteriser, and finding that out by
// opening one would already have loaded it.
bool may_have_graphics_device();

// Whether the user chose a renderer by SDL's hint (SDL_RENDER_DRIVER), which then stands.
bool renderer_chosen_by_user();

}  // namespace quinzelot
