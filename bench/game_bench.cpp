// The whole game headless: host time of one first round at difficulty 1 (28 s of machine time
// after its field), once with the left button held through the round (shot after shot) and once
// with no shot at all (the idle loop polling pointer, blocks and clock). The counter
// "x_real_time" is machine time over host time.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "game/program.h"
#include "platform/headless/headless_run.h"

namespace quinzelot {
namespace {

// Difficulty 1, the start click at 700 ms, then 2.5 s for the field (well over the ~0.7 s it
// takes) and the 28 s round, plus the start of the pause: the script ends there.
constexpr double kRunSeconds = 0.7 + 2.5 + 28.0;

std::string round_script(bool shooting) {
    return std::string("wait 200\ntype 1\nkey Enter\nwait 500\nmouse 200 100 1\n") +
           (shooting ? "" : "wait 1\nmouse 200 100 0\n") + "wait 30500\n";
}

void run_round(benchmark::State& state, bool shooting) {
    const std::filesystem::path script =
        std::filesystem::temp_directory_path() /
        (std::string("quinzelot_game_bench_") + (shooting ? "shooting" : "idle"));
    std::ofstream(script) << round_script(shooting);
    HeadlessOptions options;
    options.script_path = script.string();
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            run_headless(options, load_script(options.script_path).value(), run_quinzelot));
    }
    std::filesystem::remove(script);
    state.counters["x_real_time"] =
        benchmark::Counter(kRunSeconds, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_RoundAtDifficulty1Shooting(benchmark::State& state) {
    run_round(state, true);
}
BENCHMARK(BM_RoundAtDifficulty1Shooting)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RoundAtDifficulty1Idle(benchmark::State& state) {
    run_round(state, false);
}
BENCHMARK(BM_RoundAtDifficulty1Idle)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace quinzelot
