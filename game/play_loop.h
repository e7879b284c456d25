#pragma once

#include "game/game_state.h"
#include "services/pc.h"

namespace quinzelot {

// Draws the 3 x 2 gun near the top-left corner and captures it into gun_sprite; the drawing
// stays on the screen.
void build_gun_sprite(Pc& pc, GameState& game);

// One round: the score line, then the gun following the pointer and the shots, until the
// round's time is over. A shot in flight always finishes first.
void play_round(Pc& pc, GameState& game);

}  // namespace quinzelot
