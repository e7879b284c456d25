#include "platform/headless/speaker_trace.h"

#include <cerrno>
#include <cstring>

namespace quinzelot {
namespace {

std::uint64_t tone_tick(MachineTime at) {
    return at / kToneTickClocks;
}

}  // namespace

std::unique_ptr<SpeakerTrace> SpeakerTrace::open(const std::string& path, std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        error = "cannot write the trace file " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    return std::unique_ptr<SpeakerTrace>(new SpeakerTrace(path, file));
}

SpeakerTrace::SpeakerTrace(std::string path, std::FILE* file)
    : m_path(std::move(path)), m_file(file) {}

SpeakerTrace::~SpeakerTrace() {
    if (m_file != nullptr) {
        std::fclose(m_file);
    }
}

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
    if (m_file != nullptr) {
        line.push_back('\n');
        std::fwrite(line.data(), 1, line.size(), m_file);
    }
}

std::optional<std::string> SpeakerTrace::finish(MachineTime /*end*/) {
    if (m_file == nullptr) {
        return std::nullopt;
    }
    const bool failed = std::ferror(m_file) != 0;
    const bool closed = std::fclose(m_file) == 0;
    m_file = nullptr;
    if (failed || !closed) {
        return "cannot write the trace file " + m_path + ": " + std::strerror(errno);
    }
    return std::nullopt;
}

}  // namespace quinzelot
