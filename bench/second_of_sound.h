#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "platform/seam/machine_time.h"

namespace quinzelot {

// The shot's note for `row`, falling from 644 Hz at row 198 to 53 Hz at row 1; `row` moves on
// to the next row, and from row 1 back to 198.
inline std::uint16_t next_shot_note(int& row) {
    const auto divisor = static_cast<std::uint16_t>(1193180 / (3 * row + 50));
    row = row == 1 ? 198 : row - 1;
    return divisor;
}

// One second of sound from `t` on, as a window renders it: a millisecond at a time, with
// `at_tone_tick(tick)` giving `voice` its notes at every tone tick on the way. `t` ends a second
// later; the samples go into `out`.
template <class Voice, class AtToneTick>
void render_one_second(Voice& voice, MachineTime& t, std::vector<std::int16_t>& out,
                       AtToneTick at_tone_tick) {
    constexpr MachineTime kMillisecond = kTimerHz / 1000;
    const MachineTime second_end = t + kTimerHz;
    MachineTime next_tick = (t / kToneTickClocks + 1) * kToneTickClocks;
    for (; t < second_end; t += kMillisecond) {
        for (; next_tick <= t; next_tick += kToneTickClocks) {
            at_tone_tick(next_tick);
        }
        voice.render_until(t, out);
    }
}

// A benchmark whose iteration renders one second of sound reports the share of one core that
// keeps up with it in real time, in percent.
inline void report_core_percent(benchmark::State& state) {
    state.counters["core_percent"] = benchmark::Counter(
        0.01, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace quinzelot
