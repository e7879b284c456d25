// The soak: the whole game, round after round, with seeded random pointer moves, clicks and keys,
// on a host of its own in-process. The game asks its difficulty once a run, so the soak runs it
// once for each of the five difficulties, the rounds shared out among them (fewer than five
// rounds: the difficulties from one the seed picks on). It checks that every round ends on its
// clock, that the program ends normally after the last one, and that the heap in use at each
// round's end stays flat once the first rounds have warmed up the allocator; it prints the
// figures, the rounds of each difficulty among them.
// Run it in the sanitizer build, whose AddressSanitizer reports any leak at exit.
#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/program.h"
#include "soak/memory_use.h"
#include "soak/soak_platform.h"

namespace quinzelot {
namespace {

constexpr int kWarmUpRounds = 10;
constexpr int kDifficulties = 5;

// A round lasts 34 - 6 x difficulty seconds of the time of day (28 s at 1, 4 s at 5), which
// moves once per clock tick; the last reading may fall on a shot in flight (at most 198 tone
// ticks) and its hit's notes.
double round_seconds(int difficulty) {
    return 34.0 - 6.0 * difficulty;
}
double earliest_end_seconds(int difficulty) {
    return round_seconds(difficulty) - 2.0 * kClockTickClocks / kTimerHz;
}
double latest_end_seconds(int difficulty) {
    return round_seconds(difficulty) + 0.5;
}
// What the heap may hold beyond its warm-up peak at a round's end: the growth of a container
// that has not yet met its largest round, never a round's worth of anything.
constexpr std::uint64_t kHeapSlackBytes = 64 * 1024;

struct Options {
    int rounds = 1000;
    std::uint64_t seed = 1;
};

template <class Number>
std::optional<Number> parse_number(std::string_view text) {
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// The options, or nullopt after one line on stderr saying what is wrong.
std::optional<Options> parse_options(const std::vector<std::string_view>& arguments) {
    Options options;
    for (std::size_t i = 0; i < arguments.size(); i += 2) {
        const std::string_view name = arguments[i];
        const std::optional<std::string_view> value =
            i + 1 < arguments.size() ? std::optional(arguments[i + 1]) : std::nullopt;
        if (name == "--rounds" && value) {
            const std::optional<int> rounds = parse_number<int>(*value);
            if (!rounds || *rounds < 1 || *rounds > 1'000'000) {
                std::fprintf(stderr, "quinzelot_soak: --rounds takes a number from 1 to 1000000\n");
                return std::nullopt;
            }
            options.rounds = *rounds;
        } else if (name == "--seed" && value) {
            const std::optional<std::uint64_t> seed = parse_number<std::uint64_t>(*value);
            if (!seed) {
                std::fprintf(stderr, "quinzelot_soak: --seed takes a whole number\n");
                return std::nullopt;
            }
            options.seed = *seed;
        } else {
            std::fprintf(stderr, "quinzelot_soak: usage: quinzelot_soak [--rounds N] [--seed S]\n");
            return std::nullopt;
        }
    }
    return options;
}

// The rounds of one difficulty.
struct DifficultyFigures {
    int rounds = 0;
    double shortest_round_seconds = 1e9;
    double longest_round_seconds = 0.0;
};

struct Figures {
    std::array<DifficultyFigures, kDifficulties> by_difficulty;
    int rounds = 0;  // of every difficulty
    std::uint64_t warm_heap_bytes = 0;
    std::uint64_t lowest_heap_bytes = UINT64_MAX;
    std::uint64_t highest_heap_bytes = 0;
    std::string fault;  // the first thing that went wrong, or ""
};

void record_round(int difficulty, const RoundEnd& end, Figures& figures) {
    const double seconds = static_cast<double>(end.length_clocks) / kTimerHz;
    DifficultyFigures& of_difficulty =
        figures.by_difficulty[static_cast<std::size_t>(difficulty - 1)];
    ++of_difficulty.rounds;
    of_difficulty.shortest_round_seconds = std::min(of_difficulty.shortest_round_seconds, seconds);
    of_difficulty.longest_round_seconds = std::max(of_difficulty.longest_round_seconds, seconds);
    const int round = ++figures.rounds;
    const std::uint64_t heap = heap_bytes_in_use();
    if (round <= kWarmUpRounds) {
        figures.warm_heap_bytes = std::max(figures.warm_heap_bytes, heap);
    } else {
        figures.lowest_heap_bytes = std::min(figures.lowest_heap_bytes, heap);
        figures.highest_heap_bytes = std::max(figures.highest_heap_bytes, heap);
    }
    if (!figures.fault.empty()) {
        return;
    }
    if (seconds < earliest_end_seconds(difficulty) || seconds > latest_end_seconds(difficulty)) {
        figures.fault = "round " + std::to_string(end.round) + " at difficulty " +
                        std::to_string(difficulty) + " lasted " + std::to_string(seconds) +
                        " s of machine time, not its " +
                        std::to_string(static_cast<int>(round_seconds(difficulty))) + " s";
    } else if (round > kWarmUpRounds && heap > figures.warm_heap_bytes + kHeapSlackBytes) {
        figures.fault = "the heap grew from " + std::to_string(figures.warm_heap_bytes) +
                        " bytes after the warm-up to " + std::to_string(heap) +
                        " bytes at the end of round " + std::to_string(round);
    }
}

// One run of the program at `difficulty` for `rounds` rounds; records into `figures`.
void soak_run(int difficulty, int rounds, std::uint64_t seed, Figures& figures) {
    SoakPlatform platform({rounds, seed, difficulty,
                           [&](const RoundEnd& end) { record_round(difficulty, end, figures); }});
    int status = 0;
    try {
        status = run_quinzelot(platform);
    } catch (const HostStop& stop) {
        status = stop.exit_status;
    }
    const std::string at = " (difficulty " + std::to_string(difficulty) + ")";
    if (figures.fault.empty() && !platform.failure().empty()) {
        figures.fault = platform.failure() + at;
    }
    if (figures.fault.empty() && status != 0) {
        figures.fault = "the program ended with status " + std::to_string(status) + at;
    }
    if (figures.fault.empty() && platform.rounds_played() != rounds) {
        figures.fault = "the program ended after " + std::to_string(platform.rounds_played()) +
                        " of " + std::to_string(rounds) + " rounds" + at;
    }
}

int soak(const Options& options) {
    Figures figures;
    const auto started = std::chrono::steady_clock::now();
    // Five runs, one per difficulty, the rounds shared out; with fewer rounds than difficulties,
    // one round each from a difficulty the seed picks.
    const int runs = std::min(options.rounds, kDifficulties);
    const auto first = static_cast<int>(options.seed % kDifficulties);
    for (int run = 0; run < runs && figures.fault.empty(); ++run) {
        const int difficulty = (first + run) % kDifficulties + 1;
        const int rounds = options.rounds / runs + (run < options.rounds % runs ? 1 : 0);
        soak_run(difficulty, rounds, options.seed + static_cast<std::uint64_t>(run), figures);
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
    std::printf("soak: %d rounds (seed %llu) in %.1f s\n", figures.rounds,
                static_cast<unsigned long long>(options.seed), took.count());
    for (int difficulty = 1; difficulty <= kDifficulties; ++difficulty) {
        const DifficultyFigures& of =
            figures.by_difficulty[static_cast<std::size_t>(difficulty - 1)];
        if (of.rounds > 0) {
            std::printf("soak: difficulty %d: %d rounds, lasting %.3f to %.3f s\n", difficulty,
                        of.rounds, of.shortest_round_seconds, of.longest_round_seconds);
        }
    }
    const ResidentSet resident = resident_set();
    if (figures.highest_heap_bytes > 0) {
        std::printf(
            "soak: heap in use at round ends after %d warm-up rounds: %llu to %llu bytes "
            "(warm-up peak %llu)\n",
            kWarmUpRounds, static_cast<unsigned long long>(figures.lowest_heap_bytes),
            static_cast<unsigned long long>(figures.highest_heap_bytes),
            static_cast<unsigned long long>(figures.warm_heap_bytes));
    }
    std::printf("soak: peak resident set %.1f MiB\n",
                static_cast<double>(resident.peak_bytes) / (1024.0 * 1024.0));
    if (!figures.fault.empty()) {
        std::fprintf(stderr, "quinzelot_soak: %s\n", figures.fault.c_str());
        return 1;
    }
    return 0;
}

}  // namespace
}  // namespace quinzelot

int main(int argc, char** argv) {
    const std::optional<quinzelot::Options> options =
        quinzelot::parse_options(std::vector<std::string_view>(argv + 1, argv + argc));
    if (!options) {
        return 2;
    }
    return quinzelot::soak(*options);
}
