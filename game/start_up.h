#pragma once

#include "game/game_state.h"
#include "services/pc.h"

namespace quinzelot {

// The game's main line: the difficulty prompt, the switch to the pixel screen, the title, and
// then the round cycle, which ends the program. Never returns.
[[noreturn]] void run_game(Pc& pc, GameState& game);

}  // namespace quinzelot
