#pragma once

#include <deque>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/headless/script.h"
#include "platform/headless/speaker_sink.h"
#include "platform/host/frame_composer.h"
#include "platform/seam/platform.h"

namespace quinzelot {

struct HeadlessSettings {
    // Hundredths of a second since midnight at program start.
    std::uint32_t start_time_of_day_hundredths = 12u * 3600u * 100u;
    // Every loudspeaker event goes to each of these, in order.
    std::vector<SpeakerSink*> speaker_sinks;
    // Standard output of the program (the error report).
    std::ostream* console = nullptr;
    // Where a file that cannot be written is reported, as "quinzelot: SCRIPT:LINE: problem" with
    // this name for SCRIPT.
    std::ostream* diagnostics = nullptr;
    std::string script_name = "script";
};

// The platform of the headless runner: machine time is virtual and never waits for the wall
// clock. The script's lines are reached in order at the machine time their waits add up to;
// keys and pointer changes are handed to the machine from then on, in order, and screenshots and
// text dumps are written from the display as it stands then. Once every line has run and every
// event has been handed out, the next advance or wait ends the run (HostStop{0}); a file that
// cannot be written ends it too (HostStop{1}). After that, advance does nothing and every wait
// throws HostStop again, since nothing more will come.
class HeadlessPlatform : public Platform {
  public:
    HeadlessPlatform(Script script, HeadlessSettings settings);

    void attach_display(const Display& display) override { m_display = &display; }
    std::uint32_t start_time_of_day_hundredths() const override {
        return m_settings.start_time_of_day_hundredths;
    }
    void advance(MachineTime now) override;
    MachineTime wait(MachineTime now, MachineTime limit) override;
    std::optional<InputEvent> poll_input(MachineTime now) override;
    void speaker_note(MachineTime at, std::uint16_t divisor, std::uint16_t ticks) override;
    void speaker_off(MachineTime at) override;
    void bell(MachineTime at) override;
    void console_write(std::string_view bytes) override;
    bool console_is_interactive() const override { return false; }

    // The status the run ends with at least: 1 once an output file could not be written.
    int failure_status() const { return m_failure_status; }
    // The latest machine time the platform was told of.
    MachineTime last_time() const { return m_last_time; }

  private:
    void run_due_lines(MachineTime now);
    void run_line(const ScriptCommand& command);
    // Writes the screen file of the line being run; `kind` names it in a failure.
    void write_screen_file(std::string_view kind, const std::string& path, std::string_view bytes);
    void write_picture(std::string_view kind, const std::string& path, const Display& display);
    // Reports the line being run and what went wrong, and ends the run with status 1.
    [[noreturn]] void fail(const std::string& problem);
    bool script_is_over(MachineTime now) const;
    [[noreturn]] void stop(int exit_status);

    Script m_script;
    HeadlessSettings m_settings;
    const Display* m_display = nullptr;
    Display m_blank_display;
    FrameComposer m_frames{frame_interval_at(60)};
    std::size_t m_next_line = 0;
    int m_line_number = 0;
    // The machine time at which the next line, or the script's end, is reached.
    MachineTime m_next_line_time = 0;
    std::deque<InputEvent> m_input;
    MachineTime m_last_time = 0;
    bool m_stopped = false;
    int m_stop_status = 0;
    int m_failure_status = 0;
};

}  // namespace quinzelot
