#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/seam/machine_time.h"

namespace quinzelot {

// Where the headless platform sends the loudspeaker's events, in the order they happen: the
// trace file, and the WAV file's synthesiser.
class SpeakerSink {
  public:
    virtual ~SpeakerSink() = default;

    // A note of `ticks` tone ticks at `divisor` starts to sound at `at`.
    virtual void note(MachineTime at, std::uint16_t divisor, std::uint16_t ticks) = 0;
    // The loudspeaker falls silent at `at`.
    virtual void off(MachineTime at) = 0;
    // The console bell sounds at `at`.
    virtual void bell(MachineTime at) = 0;
    // The run ended at `end`: writes out what is left. Returns what went wrong, or nullopt.
    virtual std::optional<std::string> finish(MachineTime end) = 0;
};

}  // namespace quinzelot
