/*
 * Plays a script against the machine in virtual time. Each advance or wait first shows the step to
 * the frame composer, then runs the script lines that are due, then checks whether the run is
 * over. Lines queue input, which the machine takes through polling, or write pictures and text
 * from the display. Wait never returns a time beyond the next line, so lines run on time as long
 * as the machine steps where wait tells it. The run ends by a HostStop exception, whose status is
 * kept for later waits.
 */
#include "platform/headless/headless_platform.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <utility>

#include "platform/host/frame_image.h"
#include "platform/host/shown_text.h"
#include "platform/host/text_dump.h"
#include "platform/host/whole_file.h"
#include "platform/png/png_writer.h"

namespace quinzelot {

namespace {

// How long before a `frame` line the composer starts. The frame it shows began at one of the last
// two frame ends before the line, unless the machine went without a step for most of this
// stretch; a wait steps at every timer event (a clock tick is 55 ms), and the longest service call
// costs 0.1 s.
constexpr MachineTime kComposeBeforeFrameLineClocks = kTimerHz / 2;

// Adds up the waits in the same way as the run itself: wait 100, frame, wait 50, frame gives the
// times 100 and 150.
std::vector<MachineTime> frame_line_times(const Script& script) {
    std::vector<MachineTime> times;
    MachineTime at = 0;
    for (const ScriptLine& line : script.lines) {
        if (const auto* wait = std::get_if<WaitCommand>(&line.command)) {
            at += wait->clocks;
        } else if (std::holds_alternative<FrameCommand>(line.command)) {
            times.push_back(at);
        }
    }
    return times;
}

}  // namespace

// The frame line times are read from the member m_script, since the parameter has been moved from
// by then; this relies on m_script being declared before them.
HeadlessPlatform::HeadlessPlatform(Script script, HeadlessSettings settings)
    : m_script(std::move(script)),
      m_settings(std::move(settings)),
      m_display(&m_blank_display),
      m_frame_line_times(frame_line_times(m_script)) {
    compose_for_next_frame_line();
}

void HeadlessPlatform::advance(MachineTime now) {
    m_last_time = std::max(m_last_time, now);
    if (m_stopped) {
        return;
    }
    // The composer sees the step before the lines run, so a `frame` line due now gets a frame that
    // ends at this very step.
    observe_frame(now);
    run_due_lines(now);
    stop_if_done(now);
}

MachineTime HeadlessPlatform::wait(MachineTime now, MachineTime limit) {
    if (m_stopped) {
        throw HostStop{m_stop_status};
    }
    observe_frame(now);
    run_due_lines(now);
    stop_if_done(now);
    // Pending events are taken at once, and machine time must never pass a line.
    if (!m_input.empty()) {
        return now;
    }
    if (m_settings.clip != nullptr) {
        if (const std::optional<MachineTime> due = m_frames.unshown_until()) {
            limit = std::min(limit, *due);
        }
    }
    // The next line time is later than now here: lines already due have run, and a finished script
    // with no input left has thrown.
    return std::min(limit, m_next_line_time);
}

void HeadlessPlatform::observe_frame(MachineTime now) {
    // The composer must observe every step even without a clip, because `frame` lines use its
    // result; hence its call stands first in the condition.
    if (m_frames.observe(*m_display, now) && m_settings.clip != nullptr) {
        m_settings.clip->frame_ended(m_frames.frame(), now);
    }
}

std::optional<InputEvent> HeadlessPlatform::poll_input(MachineTime /*now*/) {
    if (m_input.empty()) {
        return std::nullopt;
    }
    PendingInput& front = m_input.front();
    if (const InputEvent* event = std::get_if<InputEvent>(&front.what)) {
        // Copied before the pop, which destroys the queue entry that `event` points into.
        const InputEvent taken = *event;
        m_input.pop_front();
        return taken;
    }
    const TypeCommand& type = *std::get<const TypeCommand*>(front.what);
    const KeyEvent typed = typed_event(type, front.next_typed);
    // Each character makes two events: for three characters the indexes 0 to 5 are handed out, and
    // the entry leaves the queue when the count reaches 6.
    if (++front.next_typed == 2 * type.characters->size()) {
        m_input.pop_front();
    }
    return typed;
}

void HeadlessPlatform::speaker_note(MachineTime at, std::uint16_t divisor, std::uint16_t ticks) {
    for (SpeakerSink* sink : m_settings.speaker_sinks) {
        sink->note(at, divisor, ticks);
    }
}

void HeadlessPlatform::speaker_off(MachineTime at) {
    for (SpeakerSink* sink : m_settings.speaker_sinks) {
        sink->off(at);
    }
}

void HeadlessPlatform::bell(MachineTime at) {
    for (SpeakerSink* sink : m_settings.speaker_sinks) {
        sink->bell(at);
    }
}

void HeadlessPlatform::console_write(std::string_view bytes) {
    std::ostream* console = m_settings.console;
    if (console == nullptr || m_console_failure) {
        return;
    }
    // Flushed, so that a closed pipe is known while the run goes on and the bytes are out
    // before the run ends.
    console->write(bytes.data(), static_cast<std::streamsize>(bytes.size())).flush();
    if (!*console) {
        m_console_failure = std::strerror(errno);
    }
}

void HeadlessPlatform::run_due_lines(MachineTime now) {
    while (m_next_line < m_script.lines.size() && m_next_line_time <= now) {
        const ScriptLine& line = m_script.lines[m_next_line];
        // Moved on before the line runs, because a failing line leaves by exception and must not
        // be run again.
        ++m_next_line;
        m_line_number = line.line_number;
        run_line(line.command);
    }
}

void HeadlessPlatform::run_line(const ScriptCommand& command) {
    if (const auto* wait = std::get_if<WaitCommand>(&command)) {
        // Added to the scheduled time and not to the step's time, so a late step doesn't shift the
        // lines after it. This also ends the loop over due lines once the sum passes now.
        m_next_line_time += wait->clocks;
    } else if (const auto* keys = std::get_if<KeysCommand>(&command)) {
        for (const KeyEvent& event : m_script.events_of(*keys)) {
            m_input.push_back({event});
        }
    } else if (const auto* type = std::get_if<TypeCommand>(&command)) {
        // Only a pointer is queued; it stays valid because m_script keeps its lines unchanged for
        // the whole run.
        m_input.push_back({type});
    } else if (const auto* mouse = std::get_if<MouseCommand>(&command)) {
        m_input.push_back({mouse->state});
    } else if (const auto* screenshot = std::get_if<ScreenshotCommand>(&command)) {
        write_picture("screenshot", *screenshot->path, *m_display);
    } else if (const auto* text = std::get_if<TextCommand>(&command)) {
        write_screen_file("text dump", *text->path, text_dump(*m_display));
    } else if (const auto* frame = std::get_if<FrameCommand>(&command)) {
        // Takes the last frame the composer ended, whereas a screenshot takes the display as it
        // stands at this moment.
        write_picture("frame", *frame->path, m_frames.frame());
        ++m_next_frame_line;
        compose_for_next_frame_line();
    }
}

void HeadlessPlatform::write_screen_file(std::string_view kind, const std::string& path,
                                         std::string_view bytes) {
    if (const std::optional<std::string> cause = write_whole_file(path, bytes)) {
        fail("cannot write the " + std::string(kind) + " " + shown_text(path) + ": " + *cause);
    }
}

void HeadlessPlatform::write_picture(std::string_view kind, const std::string& path,
                                     const Display& display) {
    FrameImage image;
    // A fixed blink phase keeps the picture independent of the moment it is taken.
    render_display(display, BlinkPhase::visible, image);
    const PngBytes png = encode_png(image);
    if (!png.error.empty()) {
        fail("cannot write the " + std::string(kind) + " " + shown_text(path) + ": " + png.error);
    }
    write_screen_file(kind, path,
                      {reinterpret_cast<const char*>(png.bytes.data()), png.bytes.size()});
}

void HeadlessPlatform::fail(const std::string& problem) {
    // Stored before stop throws, so that the cause can still be read after the run has ended.
    m_failure = Diagnostic{shown_text(m_settings.script_name) + ":" + std::to_string(m_line_number),
                           problem};
    stop(1);
}

void HeadlessPlatform::stop_if_done(MachineTime now) {
    if (m_settings.stop_signal != nullptr && *m_settings.stop_signal != 0) {
        // Tested before the script's end, so a signal decides the status when both apply; signal 2
        // gives 130.
        stop(128 + *m_settings.stop_signal);
    }
    if (script_is_over(now)) {
        stop(0);
    }
}

bool HeadlessPlatform::script_is_over(MachineTime now) const {
    // A wait at the end of the script still counts: the time it leads to must be reached, and the
    // queue must be empty.
    return m_next_line == m_script.lines.size() && m_next_line_time <= now && m_input.empty();
}

void HeadlessPlatform::compose_for_next_frame_line() {
    if (m_settings.clip != nullptr) {
        // The clip shows every frame.
        m_frames.compose_from(0);
        return;
    }
    if (m_next_frame_line == m_frame_line_times.size()) {
        // With no `frame` line left, the start is put at the largest time, which keeps the
        // composer idle.
        m_frames.compose_from(std::numeric_limits<MachineTime>::max());
        return;
    }
    const MachineTime line_time = m_frame_line_times[m_next_frame_line];
    // The smaller of the two is subtracted so that the start can't fall below 0: a line at
    // kTimerHz / 4 starts composing at 0, one at 2 * kTimerHz at 1.5 * kTimerHz.
    m_frames.compose_from(line_time - std::min(line_time, kComposeBeforeFrameLineClocks));
}

void HeadlessPlatform::stop(int exit_status) {
    m_stopped = true;
    m_stop_status = exit_status;
    throw HostStop{exit_status};
}

}  // namespace quinzelot
