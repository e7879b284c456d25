#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "services/interrupts.h"

namespace quinzelot {

// Every variable of the game. All of them live for the whole run and are zero at start; only the
// game's own statements change them.
struct GameState {
    std::int16_t difficulty = 0;  // 1..5, asked once
    std::int16_t score = 0;       // points of the running round
    std::int16_t high_score = 0;  // best score since start-up
    std::int16_t target_count = 0;
    float round_start = 0.0F;  // clock reading when play began

    // The placement attempt of the target field: centre column and row, colour and value.
    std::int16_t target_x = 0;
    std::int16_t target_y = 0;
    std::int16_t target_colour = 0;

    // The play loop: the gun's column lives in out_regs.cx.
    std::int16_t shot_y = 0;
    std::int16_t hit_value = 0;

    RegisterBlock in_regs;
    RegisterBlock out_regs;
    // The interrupt numbers of the start wait and of the play loop, set before each call.
    std::int16_t start_wait_interrupt = 0;
    std::int16_t play_interrupt = 0;

    // The 3 x 2 gun image as a pixel block, in an array of six 4-byte elements.
    std::array<std::uint8_t, 24> gun_sprite{};

    std::string answer;  // the last key string read at the replay prompt
    float pause_counter = 0.0F;
};

}  // namespace quinzelot
