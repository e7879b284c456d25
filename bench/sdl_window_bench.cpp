// CPU use of the window's game thread while the game busy-polls or waits, and the frames the window
// draws, under SDL's offscreen driver.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>

#include "platform/sdl/test_hooks.h"
#include "platform/sdl/window.h"
#include "platform/sdl/window_platform.h"

namespace quinzelot {
namespace {

using Clock = std::chrono::steady_clock;

double cpu_seconds(clockid_t which) {
    timespec time{};
    clock_gettime(which, &time);
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) * 1e-9;
}

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A quarter second of machine time in steps of 50 clocks (about 42 us, the cost of a pointer or
// clock call), as the play loop spends it.
void BM_GameThreadBusyPolling(benchmark::State& state) {
    for (auto _ : state) {
        InputQueue input;
        SharedFrame frames;
        WindowPlatform platform(input, frames, kTimerHz / 60);
        Display display;
        platform.attach_display(display);
        const auto start = Clock::now();
        const double cpu_start = cpu_seconds(CLOCK_THREAD_CPUTIME_ID);
        for (MachineTime now = 0; now < kTimerHz / 4; now += 50) {
            platform.advance(now);
            benchmark::DoNotOptimize(platform.poll_input(now));
        }
        state.counters["cpu_percent"] =
            100.0 * (cpu_seconds(CLOCK_THREAD_CPUTIME_ID) - cpu_start) / seconds_since(start);
    }
}
BENCHMARK(BM_GameThreadBusyPolling)->Iterations(4)->UseRealTime()->Unit(benchmark::kMillisecond);

// A game waiting a quarter second for a key that does not come, a clock tick at a time.
void BM_GameThreadWaitingForAKey(benchmark::State& state) {
    for (auto _ : state) {
        InputQueue input;
        SharedFrame frames;
        WindowPlatform platform(input, frames, kTimerHz / 60);
        const auto start = Clock::now();
        const double cpu_start = cpu_seconds(CLOCK_THREAD_CPUTIME_ID);
        MachineTime now = 0;
        while (now < kTimerHz / 4) {
            now = platform.wait(now, (now / kClockTickClocks + 1) * kClockTickClocks);
            platform.advance(now);
        }
        state.counters["cpu_percent"] =
            100.0 * (cpu_seconds(CLOCK_THREAD_CPUTIME_ID) - cpu_start) / seconds_since(start);
    }
}
BENCHMARK(BM_GameThreadWaitingForAKey)->Iterations(4)->UseRealTime()->Unit(benchmark::kMillisecond);

// The whole window for one second of busy polling with a picture that changes all the time: frames
// drawn a second and the process's CPU use (both threads). Under the offscreen driver with SDL's
// software renderer by default (set SDL_RENDER_DRIVER to measure another); it does not wait for a
// refresh, so the main loop paces itself.
void BM_WindowBusyPollingOneSecond(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("SDL_RENDER_DRIVER", "software", 0);
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 0);
    for (auto _ : state) {
        std::atomic<int> drawn = 0;
        sdl_testing::observe_drawn_frames([&](const sdl_testing::DrawnFrame&) { ++drawn; });
        double wall = 0;
        double cpu = 0;
        run_in_window(WindowOptions{.scale = 2}, [&](Platform& platform) {
            Display display;
            display.mode = ScreenMode::pixels;
            platform.attach_display(display);
            const auto start = Clock::now();
            const double cpu_start = cpu_seconds(CLOCK_PROCESS_CPUTIME_ID);
            drawn = 0;
            for (MachineTime now = 0; now < kTimerHz; now += 50) {
                display.pixel(static_cast<int>(now / 50 % kPixelWidth), 100) ^= 15;
                platform.advance(now);
                platform.poll_input(now);
            }
            wall = seconds_since(start);
            cpu = cpu_seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu_start;
            return 0;
        });
        sdl_testing::observe_drawn_frames({});
        state.counters["frames_per_second"] = drawn / wall;
        state.counters["process_cpu_percent"] = 100.0 * cpu / wall;
    }
}
BENCHMARK(BM_WindowBusyPollingOneSecond)
    ->Iterations(2)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quinzelot
