#pragma once

#include <cstdint>

namespace quinzelot {

// Machine time: whole periods of the PC timer's input clock since program start.
// Every duration in the program is a whole number of these, so nothing ever rounds.
using MachineTime = std::uint64_t;

inline constexpr MachineTime kTimerHz = 1193180;
// The tone tick: the period of the timer while notes play (32 to a clock tick).
inline constexpr MachineTime kToneTickClocks = 2048;
// The clock tick: the period of the time-of-day count, 18.2065 a second.
inline constexpr MachineTime kClockTickClocks = 65536;

// Machine time of a whole number of microseconds, rounded to the nearest clock.
constexpr MachineTime clocks_from_microseconds(std::uint64_t microseconds) {
    return (microseconds * kTimerHz + 500000) / 1000000;
}

}  // namespace quinzelot
