#pragma once

#include "game/game_state.h"
#include "services/pc.h"

namespace quinzelot {

// Scatters the round's targets: target_count attempts, each drawing a centre and a colour and
// placing a ringed disc with a chirp wherever the centre is still background.
void place_targets(Pc& pc, GameState& game);

}  // namespace quinzelot
