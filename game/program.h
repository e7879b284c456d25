#pragma once

#include "platform/seam/platform.h"

namespace quinzelot {

// Runs the whole program on `platform`: the start steps, the game, and whichever ending it comes
// to. Returns the process's exit status.
int run_quinzelot(Platform& platform);

}  // namespace quinzelot
