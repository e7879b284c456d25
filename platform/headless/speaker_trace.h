#pragma once

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "platform/headless/speaker_sink.h"

namespace quinzelot {

// The --trace file: one line per loudspeaker event, "tone T DIVISOR TICKS", "off T" or
// "bell T", where T is the tone tick (2048 clocks) counted from program start.
class SpeakerTrace : public SpeakerSink {
  public:
    // Opens (creates or empties) the trace file; nullptr and a message naming it on failure.
    static std::unique_ptr<SpeakerTrace> open(const std::string& path, std::string& error);
    ~SpeakerTrace() override;
    SpeakerTrace(const SpeakerTrace&) = delete;
    SpeakerTrace& operator=(const SpeakerTrace&) = delete;

    void note(MachineTime at, std::uint16_t divisor, std::uint16_t ticks) override;
    void off(MachineTime at) override;
    void bell(MachineTime at) override;
    std::optional<std::string> finish(MachineTime end) override;

  private:
    SpeakerTrace(std::string path, std::FILE* file);
    void write_line(std::string line);

    std::string m_path;
    std::FILE* m_file;
};

}  // namespace quinzelot
