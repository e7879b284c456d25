// CPU use of the window's game thread while the game busy-polls or waits, and the frames the window
// draws, under SDL's offscreen driver.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <thread>
#include <vector>

#include "offscreen_window.h"
#include "platform/sdl/testing/test_hooks.h"
#include "platform/sdl/window.h"
#include "platform/sdl/window_platform.h"
#include "support/flash_gun.h"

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
    use_offscreen_window();
    for (auto _ : state) {
        std::atomic<int> drawn = 0;
        sdl_testing::observe_drawn_frames([&](const sdl_testing::DrawnFrame&) { ++drawn; });
        double wall = 0;
        double cpu = 0;
        sdl_testing::run_in_test_window(WindowOptions{.scale = 2}, [&](Platform& platform) {
            Display display;
            display.mode = ScreenMode::pixels;
            platform.attach_display(display);
            const auto start = Clock::now();
            const double cpu_start = cpu_seconds(CLOCK_PROCESS_CPUTIME_ID);
            drawn = 0;
            for (MachineTime now = 0; now < kTimerHz; now += 50) {
                display.set_pixel(
                    static_cast<int>(now / 50 % kPixelWidth), 100,
                    display.pixel(static_cast<int>(now / 50 % kPixelWidth), 100) ^ 15);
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

double peak_resident_mib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

int run_flashing_gun(Platform& platform) {
    test_programs::flash_gun_until_stopped(platform);
}

// The whole window (both threads) running `program` for `seconds` after a quarter second to
// settle, closed by the host afterwards: the process's CPU use and the frames drawn a second.
struct WindowFigures {
    double cpu_percent = 0;
    double frames_per_second = 0;
};
WindowFigures measure_window(const std::function<int(Platform&)>& program, double seconds) {
    std::atomic<int> drawn = 0;
    sdl_testing::observe_drawn_frames([&](const sdl_testing::DrawnFrame&) { ++drawn; });
    WindowFigures figures;
    std::thread host([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        const auto start = Clock::now();
        const double cpu_start = cpu_seconds(CLOCK_PROCESS_CPUTIME_ID);
        const int drawn_start = drawn;
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        const double wall = seconds_since(start);
        figures.cpu_percent = 100.0 * (cpu_seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu_start) / wall;
        figures.frames_per_second = (drawn - drawn_start) / wall;
        sdl_testing::inject_quit();
    });
    sdl_testing::run_in_test_window(WindowOptions{.scale = 2}, program);
    host.join();
    sdl_testing::observe_drawn_frames({});
    return figures;
}

// A window that does nothing but take its events at 60 Hz, with the audio device open and given
// silence, for QUINZELOT_BARE_SECONDS (default 5): what SDL and the display cost on their own.
// bench/window_cpu.sh runs it under a real X server beside the game's window.
void BM_BareSdlWindow(benchmark::State& state) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const char* text = std::getenv("QUINZELOT_BARE_SECONDS");
    const double seconds = text == nullptr ? 5.0 : std::max(1.0, std::atof(text));
    for (auto _ : state) {
        const auto start = Clock::now();
        const double cpu_start = cpu_seconds(CLOCK_PROCESS_CPUTIME_ID);
        sdl_testing::run_bare_window(seconds);
        state.counters["process_cpu_percent"] =
            100.0 * (cpu_seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu_start) / seconds_since(start);
    }
}
BENCHMARK(BM_BareSdlWindow)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// The game's idle play loop in the window: the gun flashed by exclusive-or at the pointer, every
// pass about 100 us of machine time. Process CPU (both threads) and peak resident size.
void BM_WindowIdlePlayLoop(benchmark::State& state) {
    use_offscreen_window();
    for (auto _ : state) {
        const WindowFigures figures = measure_window(run_flashing_gun, 2.0);
        state.counters["process_cpu_percent"] = figures.cpu_percent;
        state.counters["frames_per_second"] = figures.frames_per_second;
        state.counters["peak_resident_mib"] = peak_resident_mib();
    }
}
BENCHMARK(BM_WindowIdlePlayLoop)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);

// The window while the game waits for a key that does not come.
void BM_WindowWaitingForAKey(benchmark::State& state) {
    use_offscreen_window();
    for (auto _ : state) {
        const WindowFigures figures = measure_window(
            [](Platform& platform) -> int {
                // The result screen: pixels, so that no text blinks.
                Display display;
                display.mode = ScreenMode::pixels;
                platform.attach_display(display);
                for (MachineTime now = 0;;) {
                    now = platform.wait(now, (now / kClockTickClocks + 1) * kClockTickClocks);
                    platform.advance(now);
                    platform.poll_input(now);
                }
            },
            2.0);
        state.counters["process_cpu_percent"] = figures.cpu_percent;
    }
}
BENCHMARK(BM_WindowWaitingForAKey)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);

// From the call that opens the window to the first frame drawn, within this process (the
// program's own loading comes before it); the frame is read back before it is presented.
// From exec to the pixels in a real X framebuffer: bench/x11/.
void BM_RunInWindowToFirstFrameDrawn(benchmark::State& state) {
    use_offscreen_window();
    state.SetLabel("run_in_window called -> first frame drawn, before its present");
    for (auto _ : state) {
        std::atomic<bool> drawn = false;
        Clock::time_point first_frame;
        sdl_testing::observe_drawn_frames([&](const sdl_testing::DrawnFrame&) {
            if (!drawn.exchange(true)) {
                first_frame = Clock::now();
                sdl_testing::inject_quit();
            }
        });
        const auto start = Clock::now();
        sdl_testing::run_in_test_window(WindowOptions{.scale = 2}, run_flashing_gun);
        sdl_testing::observe_drawn_frames({});
        state.counters["first_frame_ms"] =
            std::chrono::duration<double, std::milli>(first_frame - start).count();
    }
}
BENCHMARK(BM_RunInWindowToFirstFrameDrawn)
    ->Iterations(5)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Whether a frame drawn at twice the size shows the gun at game column `x`.
bool shows_gun_at(const sdl_testing::DrawnFrame& frame, int x) {
    const auto white = [&](int column, int row) {
        const Rgb rgb = frame.at(2 * column + 1, (2 * row + 1) * 480 / 400);
        return rgb.r == 255 && rgb.g == 255 && rgb.b == 255;
    };
    return white(x + 1, 198) && white(x, 199) && white(x + 2, 199);
}

// From a host pointer event to the first drawn frame that shows the gun at its new column, over
// moves at scattered phases of the frame cycle. The frame is read back before it is presented,
// which the offscreen driver does at once. From a real pointer to the X framebuffer: bench/x11/.
void BM_SdlPushEventToGunInDrawnFrame(benchmark::State& state) {
    use_offscreen_window();
    state.SetLabel("SDL_PushEvent of the motion -> gun in the frame drawn, before its present");
    constexpr int kMoves = 120;
    for (auto _ : state) {
        std::mutex mutex;
        int target = -1;
        Clock::time_point moved;
        std::vector<double> latencies_ms;
        sdl_testing::observe_drawn_frames([&](const sdl_testing::DrawnFrame& frame) {
            const std::lock_guard lock(mutex);
            if (target >= 0 && shows_gun_at(frame, target)) {
                latencies_ms.push_back(
                    std::chrono::duration<double, std::milli>(frame.drawn_at - moved).count());
                target = -1;
            }
        });
        std::thread host([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            for (int move = 0; move < kMoves; ++move) {
                const int column = 10 + (move * 97) % 290;
                {
                    const std::lock_guard lock(mutex);
                    target = column;
                    moved = Clock::now();
                }
                sdl_testing::inject_pointer_motion(2 * column + 1, 240);
                // 37..57 ms: the moves fall at every phase of the frame cycle.
                std::this_thread::sleep_for(std::chrono::milliseconds(37 + (move * 7) % 21));
            }
            sdl_testing::inject_quit();
        });
        sdl_testing::run_in_test_window(WindowOptions{.scale = 2}, run_flashing_gun);
        host.join();
        sdl_testing::observe_drawn_frames({});
        std::ranges::sort(latencies_ms);
        double sum = 0;
        for (const double latency : latencies_ms) {
            sum += latency;
        }
        state.counters["moves_seen"] = static_cast<double>(latencies_ms.size());
        state.counters["mean_ms"] = latencies_ms.empty() ? 0 : sum / latencies_ms.size();
        state.counters["p95_ms"] =
            latencies_ms.empty() ? 0 : latencies_ms[latencies_ms.size() * 95 / 100];
        state.counters["max_ms"] = latencies_ms.empty() ? 0 : latencies_ms.back();
    }
}
BENCHMARK(BM_SdlPushEventToGunInDrawnFrame)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quinzelot
