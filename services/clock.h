#pragma once

#include <cstdint>

#include "services/machine.h"

namespace quinzelot {

// The time of day that machine time keeps, and the pause after a round with its two hooks: the
// clock-tick hook counts the pause down, the keyboard hook ends it on any key press.
class Clock {
  public:
    // `start_time_of_day` in hundredths of a second since midnight.
    Clock(Machine& machine, std::uint32_t start_time_of_day);

    // Seconds since midnight, in single precision.
    float seconds_since_midnight();
    // Waits `seconds` (rounded to clock ticks), or until a key is pressed; 0, 131072 or more,
    // and negative values wait for a key alone.
    void sleep_seconds(std::int32_t seconds);

    // Start step: installs the keyboard hook. End step: removes both hooks.
    void install_keyboard_hook();
    void remove_hooks();

  private:
    Machine& m_machine;
    std::uint32_t m_start_time_of_day;
};

}  // namespace quinzelot
