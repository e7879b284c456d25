// Clips rendered headless: host time of a 34 s session at difficulty 1 (the prompt, the field, a
// shot every half second with the gun moving, the 28 s round and its results) written as each
// kind of clip, on the calling thread alone. The counter "x_real_time" is machine time over host
// time.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "game/program.h"
#include "platform/headless/headless_run.h"
#include "platform/video/clip_encoder.h"

namespace quinzelot {
namespace {

constexpr double kRunSeconds = 34.0;

std::string shooting_round_script() {
    std::string script =
        "wait 200\ntype 1\nkey Enter\nwait 800\nmouse 160 100 1\nwait 1\n"
        "mouse 160 100 0\nwait 2999\n";
    int column = 10;
    for (double t = 4.0; t < kRunSeconds; t += 0.5) {
        const std::string at = std::to_string(column) + " 100 ";
        script += "mouse " + at + "1\nwait 30\nmouse " + at + "0\nwait 470\n";
        column = (column + 37) % 320;
    }
    return script;
}

void BM_ClipOfARound(benchmark::State& state, const char* extension) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path();
    const std::filesystem::path script = folder / "quinzelot_video_bench_script";
    std::ofstream(script) << shooting_round_script();
    HeadlessOptions options;
    options.script_path = script.string();
    options.video_path = (folder / (std::string("quinzelot_video_bench") + extension)).string();
    options.open_clip = [](const std::string& path, int scale, std::string& error) {
        return open_clip(path, ClipSize{scale}, error);
    };
    for (auto _ : state) {
        const HeadlessOutcome outcome =
            run_headless(options, load_script(options.script_path).value(), run_quinzelot);
        if (!outcome.problems.empty()) {
            state.SkipWithError(outcome.problems.front().problem.c_str());
            break;
        }
    }
    std::filesystem::remove(script);
    std::filesystem::remove(*options.video_path);
    state.counters["x_real_time"] =
        benchmark::Counter(kRunSeconds, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK_CAPTURE(BM_ClipOfARound, webm, ".webm")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_ClipOfARound, mp4, ".mp4")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_ClipOfARound, mkv, ".mkv")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_ClipOfARound, gif, ".gif")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace quinzelot
