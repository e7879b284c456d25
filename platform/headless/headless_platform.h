#pragma once

#include <csignal>
#include <deque>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/headless/headless_clip.h"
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
    // The clip of the run, if any (also one of the speaker sinks): it takes every frame, and a
    // wait comes back when the frame of the last drawing is due, as in a window.
    HeadlessClip* clip = nullptr;
    // Standard output of the program (the error report).
    std::ostream* console = nullptr;
    // The script's name in the place of a file that cannot be written ("SCRIPT:LINE").
    std::string script_name = "script";
    // Set by a signal handler to the number of a signal that asks the run to end: the next step
    // ends it (HostStop{128 + number}), so that the program's end steps run and its files are
    // finished.
    const volatile std::sig_atomic_t* stop_signal = nullptr;
};

// The platform of the headless runner: machine time is virtual and never waits for the wall
// clock. The script's lines are reached in order at the machine time their waits add up to;
// keys and pointer changes are handed to the machine from then on, in order, and screenshots and
// text dumps are written from the display as it stands then. Once every line has run and every
// event has been handed out, the next advance or wait ends the run (HostStop{0}); a file that
// cannot be written ends it too (HostStop{1}), and so does a stop signal (HostStop{128 + N}).
// After that, advance does nothing and every wait throws HostStop again, since nothing more
// will come.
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
    int failure_status() const { return m_failure ? 1 : 0; }
    // What went wrong with the file of a line, once something did.
    const std::optional<Diagnostic>& failure() const { return m_failure; }
    // Why the console's bytes could not all be written (a closed pipe), once they could not; the
    // run goes on without them.
    const std::optional<std::string>& console_failure() const { return m_console_failure; }
    // The latest machine time the platform was told of.
    MachineTime last_time() const { return m_last_time; }

  private:
    // Hands the step to the frame composer, and a frame it ends to the clip.
    void observe_frame(MachineTime now);
    void run_due_lines(MachineTime now);
    void run_line(const ScriptCommand& command);
    // Writes the screen file of the line being run; `kind` names it in a failure.
    void write_screen_file(std::string_view kind, const std::string& path, std::string_view bytes);
    void write_picture(std::string_view kind, const std::string& path, const Display& display);
    // Reports the line being run and what went wrong, and ends the run with status 1.
    [[noreturn]] void fail(const std::string& problem);
    bool script_is_over(MachineTime now) const;
    // Ends the run at a stop signal, the failure of a file or the end of the script.
    void stop_if_done(MachineTime now);
    // Lets the composer work only over the stretch before the next `frame` line.
    void compose_for_next_frame_line();
    [[noreturn]] void stop(int exit_status);

    Script m_script;
    HeadlessSettings m_settings;
    const Display* m_display = nullptr;
    Display m_blank_display;
    FrameComposer m_frames{frame_interval_at(60)};
    // The machine times at which the `frame` lines are reached, in order, and the next one.
    std::vector<MachineTime> m_frame_line_times;
    std::size_t m_next_frame_line = 0;
    std::size_t m_next_line = 0;
    std::int64_t m_line_number = 0;
    // The machine time at which the next line, or the script's end, is reached.
    MachineTime m_next_line_time = 0;
    // Input the script's lines have handed over and the machine has not taken yet: an event,
    // or a `type` line whose events are made one at a time as they are taken, so that a script
    // of long type lines costs no more memory running than it did read.
    struct PendingInput {
        std::variant<InputEvent, const TypeCommand*> what;
        std::size_t next_typed = 0;
    };
    std::deque<PendingInput> m_input;
    MachineTime m_last_time = 0;
    bool m_stopped = false;
    int m_stop_status = 0;
    std::optional<Diagnostic> m_failure;
    std::optional<std::string> m_console_failure;
};

}  // namespace quinzelot
