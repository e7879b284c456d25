#pragma once

#include "platform/seam/machine_time.h"

// What each service call costs in machine time: a model of a PC of the era. The figures only
// have to be plausible and fixed, since they set how fast the game's busy loops run in machine
// time; every platform uses the same ones, which is what makes a recording replay exactly.
namespace quinzelot::call_costs {

inline constexpr MachineTime pointer_call_clocks = clocks_from_microseconds(30);
inline constexpr MachineTime clock_reading_clocks = clocks_from_microseconds(40);
inline constexpr MachineTime keyboard_poll_clocks = clocks_from_microseconds(10);
inline constexpr MachineTime character_clocks = clocks_from_microseconds(25);
inline constexpr MachineTime text_control_clocks = clocks_from_microseconds(10);
inline constexpr MachineTime screen_clear_clocks = clocks_from_microseconds(2000);
inline constexpr MachineTime mode_switch_clocks = clocks_from_microseconds(5000);
inline constexpr MachineTime pixel_clocks = clocks_from_microseconds(8);
inline constexpr MachineTime line_clocks = clocks_from_microseconds(30);
inline constexpr MachineTime block_clocks = clocks_from_microseconds(15);
inline constexpr MachineTime circle_clocks = clocks_from_microseconds(250);
inline constexpr MachineTime fill_clocks = clocks_from_microseconds(600);
inline constexpr MachineTime tone_call_clocks = clocks_from_microseconds(10);
inline constexpr MachineTime number_step_clocks = clocks_from_microseconds(3);
// The short busy delay of the error report before it waits for its key.
inline constexpr MachineTime report_delay_clocks = clocks_from_microseconds(100000);

}  // namespace quinzelot::call_costs
