#pragma once

#include <SDL_render.h>

namespace quinzelot {

// Hands the frame drawn so far to the tests' observer, if one is set (see test_hooks.h). Called
// after drawing and before presenting, the only time a renderer's picture can be read back.
void hand_drawn_frame_to_tests(SDL_Renderer* renderer);

}  // namespace quinzelot
