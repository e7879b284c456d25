/*
 * Times the conversion of typed lines and three service calls. Each benchmark builds its objects
 * before the timed loop, so the figures cover the calls alone, and a service's state carries over
 * from one pass to the next.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "services/clock.h"
#include "services/interrupts.h"
#include "services/line_conversion.h"
#include "services/numbers.h"

namespace quinzelot {
namespace {

void convert_typed_line(benchmark::State& state, const std::string& line) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(convert_line(line));
    }
}
BENCHMARK_CAPTURE(convert_typed_line, difficulty, std::string("3"));
// The exponent cancels the zeros: the 1 stands at the 249th decimal place, so E249 brings the
// value to 1.5 after a long run of digits.
BENCHMARK_CAPTURE(convert_typed_line, decimal_255_bytes, "0." + std::string(248, '0') + "15E249");
BENCHMARK_CAPTURE(convert_typed_line, hex_255_bytes, "&H" + std::string(253, 'F'));

// The game's busy loops call these services; the figures include the machine's cost bookkeeping.
void next_random(benchmark::State& state) {
    Platform platform;
    Machine machine(platform);
    Numbers numbers(machine);
    for (auto _ : state) {
        benchmark::DoNotOptimize(numbers.next_random());
    }
}
BENCHMARK(next_random);

void seconds_since_midnight(benchmark::State& state) {
    Platform platform;
    Machine machine(platform);
    Clock clock(machine, 0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(clock.seconds_since_midnight());
    }
}
BENCHMARK(seconds_since_midnight);

void pointer_state(benchmark::State& state) {
    Platform platform;
    Machine machine(platform);
    Interrupts interrupts(machine);
    RegisterBlock regs;
    regs.ax = 3;
    for (auto _ : state) {
        std::int16_t number = 0x33;
        // The same block is passed as both arguments, and ax is set just once, before the loop.
        interrupts.call_interrupt(number, regs, regs);
        benchmark::DoNotOptimize(regs);
    }
}
BENCHMARK(pointer_state);

}  // namespace
}  // namespace quinzelot
