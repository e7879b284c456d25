#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "platform/platform.h"

namespace quinzelot {

// The line of a headless script that gives `event` again: `mouse X Y BUTTONS`, `press c` or
// `release c` for a plain character key, else `keycode ...` with the event's exact codes.
std::string script_line_for(const InputEvent& event);

// Wraps the platform a program runs on and writes every input event the program takes from it
// as a headless script, each behind a `wait` to the machine time at which it was taken. Replayed
// with --headless, the script gives the same screens at the same machine times.
class RecordingPlatform : public Platform {
  public:
    RecordingPlatform(Platform& inner, std::ostream& out);

    // Writes the wait up to the last machine time the program reached, so that a replay runs as
    // long as the recorded session did.
    void finish();

    void attach_display(const Display& display) override { m_inner.attach_display(display); }
    std::uint32_t start_time_of_day() const override { return m_inner.start_time_of_day(); }
    void advance(MachineTime now) override;
    MachineTime wait(MachineTime now, MachineTime limit) override;
    std::optional<InputEvent> poll_input(MachineTime now) override;
    void speaker_note(MachineTime at, std::uint16_t divisor, std::uint16_t ticks) override {
        m_inner.speaker_note(at, divisor, ticks);
    }
    void speaker_off(MachineTime at) override { m_inner.speaker_off(at); }
    void bell(MachineTime at) override { m_inner.bell(at); }
    void console_write(std::string_view bytes) override { m_inner.console_write(bytes); }
    bool console_is_interactive() const override { return m_inner.console_is_interactive(); }

  private:
    void wait_until(MachineTime now);

    Platform& m_inner;
    std::ostream& m_out;
    MachineTime m_written_until = 0;
    MachineTime m_reached = 0;
};

}  // namespace quinzelot
