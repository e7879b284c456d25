#pragma once

#include "platform/seam/machine_time.h"

// What each service call costs in machine time: a model of a PC of the era. The figures only
// have to be plausible and fixed, since they set how fast the game's busy loops run in machine
// time; every platform uses the same ones, which is what makes a recording replay exactly.
namespace quinzelot::call_costs {

inline constexpr MachineTime pointer_call = clocks_from_microseconds(30);
inline constexpr MachineTime clock_reading = clocks_from_microseconds(40);
inline constexpr MachineTime keyboard_poll = clocks_from_microseconds(10);
inline constexpr MachineTime character = clocks_from_microseconds(25);
inline constexpr MachineTime text_control = clocks_from_microseconds(10);
inline constexpr MachineTime screen_clear = clocks_from_microseconds(2000);
inline constexpr MachineTime mode_switch = clocks_from_microseconds(5000);
inline constexpr MachineTime pixel = clocks_from_microseconds(8);
inline constexpr MachineTime line = clocks_from_microseconds(30);
inline constexpr MachineTime block = clocks_from_microseconds(15);
inline constexpr MachineTime circle = clocks_from_microseconds(250);
inline constexpr MachineTime fill = clocks_from_microseconds(600);
inline constexpr MachineTime tone_call = clocks_from_microseconds(10);
inline constexpr MachineTime number_step = clocks_from_microseconds(3);
// The short busy delay of the error report before it waits for its key.
inline constexpr MachineTime report_delay = clocks_from_microseconds(100000);
inline constexpr MachineTime string_step = clocks_from_microseconds(3);

}  // namespace quinzelot::call_costs
