/*
 * Converts between machine time and the steady wall clock through one anchor, a wall time paired
 * with the machine time that falls on it. Both conversions measure from the anchor, and
 * rebase_if_far_behind moves its two halves together, so wall times worked out before a move do
 * not hold after it. The time of day at the end shares none of this and reads the system clock.
 */
#include "platform/host/machine_clock.h"

#include <algorithm>
#include <ctime>

namespace quinzelot {

namespace {

constexpr std::uint64_t kNanosecondsPerSecond = 1'000'000'000;

// Whole seconds and the remainder are converted apart so that no product overflows, however long
// the program runs.
std::chrono::nanoseconds duration_of(MachineTime clocks) {
    const std::uint64_t seconds = clocks / kTimerHz;
    const std::uint64_t rest = clocks % kTimerHz;
    return std::chrono::nanoseconds(seconds * kNanosecondsPerSecond +
                                    rest * kNanosecondsPerSecond / kTimerHz);
}

MachineTime clocks_in(std::chrono::nanoseconds duration) {
    const auto nanoseconds = static_cast<std::uint64_t>(duration.count());
    const std::uint64_t seconds = nanoseconds / kNanosecondsPerSecond;
    const std::uint64_t rest = nanoseconds % kNanosecondsPerSecond;
    // Both conversions round down: clock 1 lies at 838 ns, and 838 ns converts back to 0 clocks.
    return seconds * kTimerHz + rest * kTimerHz / kNanosecondsPerSecond;
}

}  // namespace

MachineClock::Clock::time_point MachineClock::wall_time_of(MachineTime t) const {
    // After a rebase `t` may lie before the anchor; the smaller is taken from the larger so that
    // the difference never drops below zero.
    if (t < m_anchor_time) {
        return m_anchor_wall -
               std::chrono::duration_cast<Clock::duration>(duration_of(m_anchor_time - t));
    }
    return m_anchor_wall +
           std::chrono::duration_cast<Clock::duration>(duration_of(t - m_anchor_time));
}

MachineTime MachineClock::machine_time_at(Clock::time_point wall) const {
    if (wall <= m_anchor_wall) {
        return m_anchor_time;
    }
    return m_anchor_time +
           clocks_in(std::chrono::duration_cast<std::chrono::nanoseconds>(wall - m_anchor_wall));
}

void MachineClock::rebase_if_far_behind(MachineTime now, Clock::time_point wall) {
    if (wall - wall_time_of(now) > kCatchUpLimit) {
        m_anchor_wall = wall;
        m_anchor_time = now;
    }
}

std::uint32_t local_time_of_day_hundredths() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    const auto since_second = now - std::chrono::system_clock::from_time_t(seconds);
    const auto hundredths =
        std::chrono::duration_cast<std::chrono::milliseconds>(since_second).count() / 10;
    // 01:02:03.456 gives 360000 + 12000 + 300 + 45 = 372345. The clamp covers a to_time_t that
    // rounds up, which makes since_second negative.
    return static_cast<std::uint32_t>(local.tm_hour * 360000 + local.tm_min * 6000 +
                                      local.tm_sec * 100 + std::clamp<long>(hundredths, 0, 99));
}

}  // namespace quinzelot
