#pragma once

#include <cstdint>

#include "services/machine.h"

namespace quinzelot {

// Hundredths of a second in a day: the time of day wraps here.
inline constexpr std::uint32_t kHundredthsPerDay = 8640000;

// The time of day as DOS reports it: hundredths since midnight, advancing once per clock tick.
// `clock_ticks` whole ticks after start add floor(clock_ticks * 65536 * 100 / 1193180).
std::uint32_t time_of_day_hundredths(std::uint32_t start_time_of_day_hundredths,
                                     std::uint64_t clock_ticks);

// Hundredths since midnight as seconds, rounded once to single precision.
float seconds_from_hundredths(std::uint32_t hundredths);

// The time of day that machine time keeps, and the pause after a round with its two hooks: the
// clock-tick hook counts the pause down, the keyboard hook ends it on any key press.
class Clock {
  public:
    // The time of day at program start, in hundredths of a second since midnight.
    Clock(Machine& machine, std::uint32_t start_time_of_day_hundredths);

    // Seconds since midnight, in single precision.
    float seconds_since_midnight();
    // Waits `seconds` (rounded to clock ticks), or until a key is pressed; 0, 131072 or more,
    // and negative values wait for a key alone.
    void sleep_seconds(std::int32_t seconds);

    // Start step: installs the keyboard hook. End step: removes both hooks.
    void install_keyboard_hook();
    void remove_hooks();

  private:
    // Once per clock tick: counts an armed pause down and ends it at zero.
    void tick_hook();
    // Once per key press or release: a press ends the pause; the key stays in the buffer.
    void keyboard_hook(const KeyEvent& event);

    Machine& m_machine;
    std::uint32_t m_start_time_of_day_hundredths;

    // The wait state shared with the hooks. A pause stores the countdown before it arms it and
    // sets `m_sleeping` last, so no hook acts on a half-made pause.
    bool m_sleeping = false;
    bool m_countdown_armed = false;
    std::uint32_t m_sleep_countdown = 0;

    // The machine keeps its listeners for the whole run; removing a hook makes it inert.
    bool m_tick_hook_installed = false;
    bool m_keyboard_hook_installed = false;
    bool m_hooks_removed = false;
};

}  // namespace quinzelot
