#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/host/speaker_synth.h"
#include "platform/seam/platform.h"

namespace quinzelot {

struct HeadlessOptions {
    std::string script_path;
    std::optional<std::string> trace_path;
    std::optional<std::string> wav_path;
    // How the WAV file's loudspeaker sounds.
    SpeakerModel speaker_model = SpeakerModel::small_speaker;
    // Hundredths of a second since midnight at program start; without it the script's `clock`
    // line, else 12:00:00.00.
    std::optional<std::uint32_t> start_time_of_day_hundredths;
};

// Runs `program` on the headless platform driven by the script: the script is read and checked
// first (a bad one is reported as "SCRIPT:LINE: problem" with status 2 before the program
// starts), then the program runs until it ends or the script is over. Returns the exit status:
// the program's, or 1 if an output file could not be written. Messages go to standard error.
int run_headless(const HeadlessOptions& options, const std::function<int(Platform&)>& program);

}  // namespace quinzelot
