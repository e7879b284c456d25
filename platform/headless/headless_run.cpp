#include "platform/headless/headless_run.h"

#include <algorithm>
#include <iostream>
#include <memory>

#include "platform/headless/headless_platform.h"
#include "platform/headless/script.h"
#include "platform/headless/speaker_trace.h"
#include "platform/headless/speaker_wav.h"

namespace quinzelot {

int run_headless(const HeadlessOptions& options, const std::function<int(Platform&)>& program) {
    ScriptOutcome loaded = load_script(options.script_path);
    if (!loaded.error.empty()) {
        std::cerr << loaded.error << "\n";
        return 2;
    }
    HeadlessSettings settings;
    settings.start_time_of_day_hundredths = options.start_time_of_day_hundredths.value_or(
        loaded.script.start_time_of_day_hundredths.value_or(settings.start_time_of_day_hundredths));
    settings.console = &std::cout;
    settings.diagnostics = &std::cerr;
    settings.script_name = options.script_path;
    std::unique_ptr<SpeakerTrace> trace;
    if (options.trace_path) {
        std::string error;
        trace = SpeakerTrace::open(*options.trace_path, error);
        if (!trace) {
            std::cerr << "quinzelot: " << error << "\n";
            return 2;
        }
        settings.speaker_sinks.push_back(trace.get());
    }
    std::unique_ptr<SpeakerWav> wav;
    if (options.wav_path) {
        std::string error;
        wav = SpeakerWav::open(*options.wav_path, options.speaker_model, error);
        if (!wav) {
            std::cerr << "quinzelot: " << error << "\n";
            return 2;
        }
        settings.speaker_sinks.push_back(wav.get());
    }

    HeadlessPlatform platform(std::move(loaded.script), settings);
    int status = 0;
    try {
        status = program(platform);
    } catch (const HostStop& stop) {
        status = stop.exit_status;
    }
    std::cout.flush();
    for (SpeakerSink* sink : settings.speaker_sinks) {
        if (const std::optional<std::string> error = sink->finish(platform.last_time())) {
            std::cerr << "quinzelot: " << *error << "\n";
            status = std::max(status, 1);
        }
    }
    return std::max(status, platform.failure_status());
}

}  // namespace quinzelot
