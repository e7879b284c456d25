#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/headless/speaker_sink.h"
#include "platform/host/record_file.h"

namespace quinzelot {

// The --trace file: one line per loudspeaker event, "tone T DIVISOR TICKS", "off T" or
// "bell T", where T is the tone tick (2048 clocks) counted from program start. Each line is
// written whole as its event comes, so that a run killed at any moment leaves whole lines.
class SpeakerTrace : public SpeakerSink {
  public:
    // Opens (creates or empties) the trace file; nullptr and a message naming it on failure.
    static std::unique_ptr<SpeakerTrace> open(const std::string& path, std::string& error);

    void note(MachineTime at, std::uint16_t divisor, std::uint16_t ticks) override;
    void off(MachineTime at) override;
    void bell(MachineTime at) override;
    std::optional<std::string> finish(MachineTime end) override;

  private:
    explicit SpeakerTrace(std::string path);
    void write_line(std::string line);

    std::string m_path;
    RecordFile m_file;
};

}  // namespace quinzelot
