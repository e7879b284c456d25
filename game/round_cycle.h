#pragma once

#include "game/game_state.h"
#include "services/pc.h"

namespace quinzelot {

// The start click, the gun capture, and rounds with their results and the replay prompt for as
// long as the player wants; ends the program on "n" or "N". Never returns.
[[noreturn]] void round_cycle(Pc& pc, GameState& game);

}  // namespace quinzelot
