#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/seam/display.h"
#include "platform/seam/input_event.h"
#include "platform/seam/machine_time.h"

namespace quinzelot {

// Thrown out of a platform call when the host ends the run: the window was closed, a signal
// came, or the headless script is over. The program runs its end steps and exits.
struct HostStop {
    int exit_status = 0;
};

// The host seam. The services hand the platform a finished display and loudspeaker changes and
// pull input events from it; the platform knows nothing of the game. Every call comes from the
// one thread that runs the game. The defaults do nothing, so a fake overrides only what it needs.
class Platform {
  public:
    virtual ~Platform() = default;

    // The display the services draw on; it outlives every later call.
    virtual void attach_display(const Display& /*display*/) {}

    // Time of day at program start, in hundredths of a second since midnight.
    virtual std::uint32_t start_time_of_day_hundredths() const { return 12u * 3600u * 100u; }

    // Machine time has advanced to `now`. A window keeps machine time in step with the wall
    // clock here and presents frames; headless runs the script lines that are due.
    virtual void advance(MachineTime /*now*/) {}

    // Machine time may pass from `now` up to `limit` with nothing for the game to do but wait.
    // Returns the time to advance to: `limit`, or earlier when input may arrive before it.
    virtual MachineTime wait(MachineTime /*now*/, MachineTime limit) { return limit; }

    // The next input event that has arrived by `now`, if any. The machine stamps it with `now`.
    virtual std::optional<InputEvent> poll_input(MachineTime /*now*/) { return std::nullopt; }

    // The loudspeaker starts a note of `ticks` tone ticks at `divisor` (pitch 1193180 / divisor
    // Hz) at machine time `at`; a following note joins it without a gap.
    virtual void speaker_note(MachineTime /*at*/, std::uint16_t /*divisor*/,
                              std::uint16_t /*ticks*/) {}
    // The loudspeaker falls silent at `at`.
    virtual void speaker_off(MachineTime /*at*/) {}
    // The console bell sounds at `at`.
    virtual void bell(MachineTime /*at*/) {}

    // Bytes for standard output (the error report).
    virtual void console_write(std::string_view /*bytes*/) {}
    // Whether a person is there to press "any key" after an error report.
    virtual bool console_is_interactive() const { return false; }
};

}  // namespace quinzelot
