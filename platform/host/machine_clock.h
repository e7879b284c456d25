#pragma once

#include <chrono>
#include <cstdint>

#include "platform/seam/machine_time.h"

namespace quinzelot {

// Machine time locked to the wall clock: machine time t falls at a fixed wall time plus
// t / 1193180 s. After a long stall of the host the anchor moves, so that machine time does not
// race through the missed time.
class MachineClock {
  public:
    using Clock = std::chrono::steady_clock;
    // How far machine time may fall behind the wall clock and still catch up by running unpaced.
    static constexpr Clock::duration kCatchUpLimit = std::chrono::milliseconds(250);

    // Machine time 0 falls at `start`.
    explicit MachineClock(Clock::time_point start) : m_anchor_wall(start) {}

    // The wall time at which machine time `t` falls.
    Clock::time_point wall_time_of(MachineTime t) const;
    // The machine time that falls at `wall` (the anchor's machine time for earlier wall times).
    MachineTime machine_time_at(Clock::time_point wall) const;
    // When `now` falls more than kCatchUpLimit before `wall`, `now` falls at `wall` from here on.
    void rebase_if_far_behind(MachineTime now, Clock::time_point wall);

  private:
    Clock::time_point m_anchor_wall;
    MachineTime m_anchor_time = 0;
};

// The local time of day now, in hundredths of a second since midnight: where a host's run starts.
std::uint32_t local_time_of_day_hundredths();

}  // namespace quinzelot
