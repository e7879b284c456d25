/*
 * Turns loudspeaker events into text lines, all passing through write_line to one record file,
 * whose failures reach the caller from open or finish.
 */
#include "platform/headless/speaker_trace.h"

namespace quinzelot {
namespace {

// Rounds down to a whole tick: with 2048 clocks a tick, clock 5000 falls in tick 2.
std::uint64_t tone_tick(MachineTime at) {
    return at / kToneTickClocks;
}

}  // namespace

std::unique_ptr<SpeakerTrace> SpeakerTrace::open(const std::string& path, std::string& error) {
    std::unique_ptr<SpeakerTrace> trace(new SpeakerTrace(path));
    if (const std::optional<std::string> why = trace->m_file.open(path)) {
        error = "cannot write the trace file " + path + ": " + *why;
        return nullptr;
    }
    return trace;
}

SpeakerTrace::SpeakerTrace(std::string path) : m_path(std::move(path)) {}

void SpeakerTrace::note(MachineTime at, std::uint16_t divisor, std::uint16_t ticks) {
    write_line("tone " + std::to_string(tone_tick(at)) + " " + std::to_string(divisor) + " " +
               std::to_string(ticks));
}

void SpeakerTrace::off(MachineTime at) {
    write_line("off " + std::to_string(tone_tick(at)));
}

void SpeakerTrace::bell(MachineTime at) {
    write_line("bell " + std::to_string(tone_tick(at)));
}

void SpeakerTrace::write_line(std::string line) {
    // The newline joins the text before the append, so that a single call carries the whole line.
    line.push_back('\n');
    m_file.append(line);
}

std::optional<std::string> SpeakerTrace::finish(MachineTime /*end*/) {
    const std::optional<std::string> why = m_file.close();
    if (!why) {
        return std::nullopt;
    }
    // The closing remark about whole lines is added only when the file holds something.
    return "cannot write the trace file " + m_path + ": " + *why +
           (m_file.size() > 0 ? "; it holds the lines up to then, each whole" : "");
}

}  // namespace quinzelot
