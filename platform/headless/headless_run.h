#pragma once

#include <csignal>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/headless/script.h"
#include "platform/host/clip_sink.h"
#include "platform/host/diagnostic.h"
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
    // --video FILE and --video-scale N: the clip of the run.
    std::optional<std::string> video_path;
    int video_scale = 1;
    // Opens the clip file; nullptr and a one-line reason if it cannot. Empty in a build without
    // video, where --video is refused.
    OpenClip open_clip;
};

// How a headless run ended: its exit status, and what went wrong with its files and its
// standard output, each a line for the user.
struct HeadlessOutcome {
    int exit_status = 0;
    std::vector<Diagnostic> problems;
};

// Runs `program` on the headless platform driven by `script` (the script of `options`, read and
// checked by load_script): the trace and WAV files are created as the program starts, and the
// program runs until it ends, the script is over or `*stop_signal` (if given) is set by a signal
// handler; then the files are finished. The exit status is the program's (128 + the signal's
// number after a stop signal), at least 1 if a file or the standard output could not be
// written, and 2 if a file could not be created.
HeadlessOutcome run_headless(const HeadlessOptions& options, Script script,
                             const std::function<int(Platform&)>& program,
                             const volatile std::sig_atomic_t* stop_signal = nullptr);

}  // namespace quinzelot
