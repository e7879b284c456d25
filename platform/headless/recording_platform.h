#pragma once

#include <optional>
#include <string>

#include "platform/host/forwarding_platform.h"
#include "platform/host/record_file.h"

namespace quinzelot {

// The line of a headless script that gives `event` again: `mouse X Y BUTTONS`, `press c` or
// `release c` for a plain character key, else `keycode ...` with the event's exact codes.
std::string script_line_for(const InputEvent& event);

// Wraps the platform a program runs on and writes every input event the program takes from it
// as a headless script, each behind a `wait` to the machine time at which it was taken. Replayed
// with --headless, the script gives the same screens at the same machine times. Each event is
// written to the file, with its wait, the moment it is taken, so that a program that dies
// leaves a recording that replays up to its last event.
class RecordingPlatform : public ForwardingPlatform {
  public:
    RecordingPlatform(Platform& inner, RecordFile& out);

    // Writes the wait up to the last machine time the program reached, so that a replay runs as
    // long as the recorded session did.
    void finish();

    void advance(MachineTime now) override;
    MachineTime wait(MachineTime now, MachineTime limit) override;
    std::optional<InputEvent> poll_input(MachineTime now) override;

  private:
    // The wait from the last line written up to `now`, or nothing.
    std::string wait_line_until(MachineTime now);

    RecordFile& m_out;
    MachineTime m_written_until = 0;
    MachineTime m_reached = 0;
};

}  // namespace quinzelot
