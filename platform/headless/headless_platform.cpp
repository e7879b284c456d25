#include "platform/headless/headless_platform.h"

#include <algorithm>
#include <utility>

#include "platform/headless/output_file.h"
#include "platform/host/frame_image.h"
#include "platform/host/text_dump.h"
#include "platform/png/png_writer.h"

namespace quinzelot {

HeadlessPlatform::HeadlessPlatform(Script script, HeadlessSettings settings)
    : m_script(std::move(script)), m_settings(std::move(settings)), m_display(&m_blank_display) {}

void HeadlessPlatform::advance(MachineTime now) {
    m_last_time = std::max(m_last_time, now);
    if (m_stopped) {
        return;
    }
    m_frames.observe(*m_display, now);
    run_due_lines(now);
    if (script_is_over(now)) {
        stop(0);
    }
}

MachineTime HeadlessPlatform::wait(MachineTime now, MachineTime limit) {
    if (m_stopped) {
        throw HostStop{m_stop_status};
    }
    m_frames.observe(*m_display, now);
    run_due_lines(now);
    if (script_is_over(now)) {
        stop(0);
    }
    // Pending events are taken at once, and machine time must never pass a line.
    if (!m_input.empty()) {
        return now;
    }
    return std::min(limit, m_next_line_time);
}

std::optional<InputEvent> HeadlessPlatform::poll_input(MachineTime /*now*/) {
    if (m_input.empty()) {
        return std::nullopt;
    }
    InputEvent event = m_input.front();
    m_input.pop_front();
    return event;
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
    if (m_settings.console != nullptr) {
        m_settings.console->write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
}

void HeadlessPlatform::run_due_lines(MachineTime now) {
    while (m_next_line < m_script.lines.size() && m_next_line_time <= now) {
        const ScriptLine& line = m_script.lines[m_next_line];
        ++m_next_line;
        m_line_number = line.line_number;
        run_line(line.command);
    }
}

void HeadlessPlatform::run_line(const ScriptCommand& command) {
    if (const auto* wait = std::get_if<WaitCommand>(&command)) {
        m_next_line_time += wait->clocks;
    } else if (const auto* keys = std::get_if<KeysCommand>(&command)) {
        m_input.insert(m_input.end(), keys->events.begin(), keys->events.end());
    } else if (const auto* mouse = std::get_if<MouseCommand>(&command)) {
        m_input.emplace_back(mouse->state);
    } else if (const auto* screenshot = std::get_if<ScreenshotCommand>(&command)) {
        write_picture("screenshot", screenshot->path, *m_display);
    } else if (const auto* text = std::get_if<TextCommand>(&command)) {
        write_screen_file("text dump", text->path, text_dump(*m_display));
    } else if (const auto* frame = std::get_if<FrameCommand>(&command)) {
        write_picture("frame", frame->path, m_frames.frame());
    }
}

void HeadlessPlatform::write_screen_file(std::string_view kind, const std::string& path,
                                         std::string_view bytes) {
    if (const std::optional<std::string> cause = write_output_file(path, bytes)) {
        fail("cannot write the " + std::string(kind) + " " + path + ": " + *cause);
    }
}

void HeadlessPlatform::write_picture(std::string_view kind, const std::string& path,
                                     const Display& display) {
    FrameImage image;
    render_display(display, BlinkPhase::visible, image);
    const PngBytes png = encode_png(image);
    if (!png.error.empty()) {
        fail("cannot write the " + std::string(kind) + " " + path + ": " + png.error);
    }
    write_screen_file(kind, path,
                      {reinterpret_cast<const char*>(png.bytes.data()), png.bytes.size()});
}

void HeadlessPlatform::fail(const std::string& problem) {
    if (m_settings.diagnostics != nullptr) {
        *m_settings.diagnostics << "quinzelot: " << m_settings.script_name << ":" << m_line_number
                                << ": " << problem << "\n";
    }
    m_failure_status = 1;
    stop(1);
}

bool HeadlessPlatform::script_is_over(MachineTime now) const {
    return m_next_line == m_script.lines.size() && m_next_line_time <= now && m_input.empty();
}

void HeadlessPlatform::stop(int exit_status) {
    m_stopped = true;
    m_stop_status = exit_status;
    throw HostStop{exit_status};
}

}  // namespace quinzelot
