/*
 * Opens the output files a run asks for, gives them to a headless platform as sinks, runs the
 * program on it and turns what went wrong into the outcome. A file that cannot be opened ends the
 * run with status 2 before the program starts. After that, a program that returns and one that
 * ends by HostStop take the same path: problems are collected, the sinks are finished, and only
 * then is the exit status settled.
 */
#include "platform/headless/headless_run.h"

#include <algorithm>
#include <iostream>
#include <memory>

#include "platform/headless/headless_clip.h"
#include "platform/headless/headless_platform.h"
#include "platform/headless/speaker_trace.h"
#include "platform/headless/speaker_wav.h"

namespace quinzelot {

HeadlessOutcome run_headless(const HeadlessOptions& options, Script script,
                             const std::function<int(Platform&)>& program,
                             const volatile std::sig_atomic_t* stop_signal) {
    HeadlessOutcome outcome;
    const auto cannot_create = [&](std::string error) {
        outcome.problems.push_back({"", std::move(error)});
        outcome.exit_status = 2;
        return outcome;
    };
    HeadlessSettings settings;
    // Has to come before `script` is moved into the platform below.
    settings.start_time_of_day_hundredths = options.start_time_of_day_hundredths.value_or(
        script.start_time_of_day_hundredths.value_or(settings.start_time_of_day_hundredths));
    settings.console = &std::cout;
    settings.script_name = options.script_path;
    settings.stop_signal = stop_signal;
    std::unique_ptr<SpeakerTrace> trace;
    if (options.trace_path) {
        std::string error;
        trace = SpeakerTrace::open(*options.trace_path, error);
        if (!trace) {
            return cannot_create(error);
        }
        // The settings only borrow the sink: the unique_ptr owns it and, being declared before the
        // platform, outlives it.
        settings.speaker_sinks.push_back(trace.get());
    }
    std::unique_ptr<SpeakerWav> wav;
    if (options.wav_path) {
        std::string error;
        wav = SpeakerWav::open(*options.wav_path, options.speaker_model, error);
        if (!wav) {
            return cannot_create(error);
        }
        settings.speaker_sinks.push_back(wav.get());
    }
    std::unique_ptr<ClipSink> clip_file;
    std::unique_ptr<HeadlessClip> clip;
    if (options.video_path) {
        // This text stands when there is no open_clip to call; otherwise open_clip receives the
        // same string for its own reason.
        std::string error = "cannot write the video " + *options.video_path +
                            ": this build has no video (built without QUINZELOT_WITH_VIDEO)";
        if (options.open_clip) {
            clip_file = options.open_clip(*options.video_path, options.video_scale, error);
        }
        if (!clip_file) {
            return cannot_create(error);
        }
        clip = std::make_unique<HeadlessClip>(*clip_file, options.speaker_model,
                                              frame_interval_at(ClipSink::kFramesPerSecond));
        settings.clip = clip.get();
        settings.speaker_sinks.push_back(clip.get());
    }

    HeadlessPlatform platform(std::move(script), settings);
    try {
        outcome.exit_status = program(platform);
    } catch (const HostStop& stop) {
        outcome.exit_status = stop.exit_status;
    }
    if (const std::optional<Diagnostic>& failure = platform.failure()) {
        outcome.problems.push_back(*failure);
    }
    if (const std::optional<std::string>& lost = platform.console_failure()) {
        outcome.problems.push_back({"", "the standard output was lost: " + *lost});
    }
    // A sink that fails does not keep the later ones from being finished, and they all end at the
    // same machine time.
    for (SpeakerSink* sink : settings.speaker_sinks) {
        if (const std::optional<std::string> error = sink->finish(platform.last_time())) {
            outcome.problems.push_back({"", *error});
        }
    }
    if (!outcome.problems.empty()) {
        // Only lifts a status below 1: with a problem, 0 becomes 1, while 130 stays 130.
        outcome.exit_status = std::max(outcome.exit_status, 1);
    }
    return outcome;
}

}  // namespace quinzelot
