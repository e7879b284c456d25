#include "services/clock.h"

#include "services/call_costs.h"

namespace quinzelot {

namespace {

// 65536 * 100 / 1193180 hundredths per clock tick, reduced.
constexpr std::uint64_t kHundredthsPerTickNumerator = 327680;
constexpr std::uint64_t kHundredthsPerTickDenominator = 59659;

// Pauses of 2 * 65536 seconds or more (and negative ones, whose high half is FFFFh) are not
// counted: they last until a key is pressed.
constexpr std::uint32_t kLongestCountedPauseSeconds = 131071;

// Clock ticks in a pause: 18.2 * seconds rounded to the nearest tick.
std::uint32_t pause_ticks(std::uint32_t seconds) {
    const std::uint32_t fifths = seconds / 5;
    const std::uint32_t remainder = seconds % 5;
    return 18 * seconds + fifths + (remainder >= 3 ? 1 : 0);
}

}  // namespace

std::uint32_t time_of_day_hundredths(std::uint32_t start_time_of_day_hundredths,
                                     std::uint64_t clock_ticks) {
    // Split the tick count so the product cannot overflow for any machine time.
    const std::uint64_t whole = clock_ticks / kHundredthsPerTickDenominator;
    const std::uint64_t part = clock_ticks % kHundredthsPerTickDenominator;
    const std::uint64_t elapsed =
        whole * kHundredthsPerTickNumerator +
        part * kHundredthsPerTickNumerator / kHundredthsPerTickDenominator;
    return static_cast<std::uint32_t>(
        (start_time_of_day_hundredths % kHundredthsPerDay + elapsed % kHundredthsPerDay) %
        kHundredthsPerDay);
}

float seconds_from_hundredths(std::uint32_t hundredths) {
    // The numerator is exact in double and the quotient lies too far from any single-precision
    // halfway point for the double rounding to matter, so this is the one correct rounding.
    return static_cast<float>(static_cast<double>(hundredths) / 100.0);
}

Clock::Clock(Machine& machine, std::uint32_t start_time_of_day_hundredths)
    : m_machine(machine),
      m_start_time_of_day_hundredths(start_time_of_day_hundredths % kHundredthsPerDay) {}

float Clock::seconds_since_midnight() {
    m_machine.spend(call_costs::clock_reading_clocks);
    const std::uint64_t clock_ticks = m_machine.now() / kClockTickClocks;
    return seconds_from_hundredths(
        time_of_day_hundredths(m_start_time_of_day_hundredths, clock_ticks));
}

void Clock::sleep_seconds(std::int32_t seconds) {
    // Arming the pause costs about what a clock reading does; the wait itself is the machine's.
    m_machine.spend(call_costs::clock_reading_clocks);
    if (!m_tick_hook_installed) {
        m_tick_hook_installed = true;
        m_machine.add_clock_tick_listener([this] { tick_hook(); });
    }
    const auto counted = static_cast<std::uint32_t>(seconds);
    if (counted != 0 && counted <= kLongestCountedPauseSeconds) {
        m_sleep_countdown = pause_ticks(counted);
        m_countdown_armed = true;
    }
    m_sleeping = true;
    m_machine.wait_until([&] { return !m_sleeping; });
}

void Clock::install_keyboard_hook() {
    if (m_keyboard_hook_installed) {
        return;
    }
    m_keyboard_hook_installed = true;
    m_machine.add_key_listener([this](const KeyEvent& event) { keyboard_hook(event); });
}

void Clock::remove_hooks() {
    m_hooks_removed = true;
}

void Clock::tick_hook() {
    if (m_hooks_removed || !m_countdown_armed) {
        return;
    }
    --m_sleep_countdown;
    if (m_sleep_countdown == 0) {
        m_countdown_armed = false;
        m_sleeping = false;
    }
}

void Clock::keyboard_hook(const KeyEvent& event) {
    if (m_hooks_removed || !m_sleeping || !event.pressed) {
        return;
    }
    m_sleeping = false;
    m_countdown_armed = false;
}

}  // namespace quinzelot
