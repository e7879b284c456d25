#pragma once

#include <cstddef>
#include <deque>
#include <optional>

#include "platform/seam/input_event.h"
#include "platform/seam/machine_time.h"

namespace quinzelot {

// The pointing device as the pointer service reports it, and the one rule by which the
// platform's pointer states reach it, whatever the host: the game reads every press. A change
// of the buttons takes a step of its own, and a change that comes before the game has read the
// change before it is held back until it has: a click whose release comes right behind its press
// is still a press to the game's next read, however many calls away that read is. Moves join
// the newest state at once.
//
// The rule holds while the game reads the pointer. Where it does not look (the difficulty prompt,
// the result screens) nothing is held, as on the PC, so that a click there fires nothing later;
// the driver's reset starts over from the newest state. At most kMostHeldChanges wait; beyond
// that the newest state takes the place of the last one held.
class PointerInput {
  public:
    // The game counts as reading the pointer while its reads come no further apart than this:
    // a second, more than twice the longest stretch of the play loop between two reads (a shot
    // that climbs the whole screen and hits).
    static constexpr MachineTime kReadGapLimitClocks = kTimerHz;
    // Room for a burst of 32 clicks, each its shot in turn; only a flood of clicks meets the
    // limit.
    static constexpr std::size_t kMostHeldChanges = 64;

    // Takes the state the platform reports at `now`. Returns whether it changed the buttons
    // reported, which ends the step's input.
    bool take(const MouseState& state, MachineTime now);
    // At the start of a step: reports the next change held back, once the one before it has
    // been read. Returns whether it did.
    bool take_held(MachineTime now);
    // What the pointer service's report gives at `now`; its buttons count as read.
    MouseState read(MachineTime now);
    // The driver's reset at `now`: the newest state is reported and nothing is held.
    void reset(MachineTime now);

    // The state reported now, without counting as a read.
    const MouseState& reported() const { return m_reported; }

  private:
    bool game_reads_pointer(MachineTime now) const;
    void hold(const MouseState& state);
    void drop_held();

    MouseState m_reported;
    std::deque<MouseState> m_held;
    bool m_change_read = true;
    std::optional<MachineTime> m_last_read;
};

}  // namespace quinzelot
