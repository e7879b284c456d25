// What keeping the marks of a frame costs the game thread at each step of machine time.
#include <benchmark/benchmark.h>

#include "platform/host/frame_persistence.h"

namespace quinzelot {
namespace {

Display pixel_display() {
    Display display;
    display.mode = ScreenMode::pixels;
    return display;
}

// A step that wrote no pixel: most steps of the idle loop (pointer, clock and number calls).
void BM_ObserveAStepWithoutWrites(benchmark::State& state) {
    FramePersistence persistence;
    Display display = pixel_display();
    Display frame;
    persistence.finish(display, frame);
    for (auto _ : state) {
        persistence.observe(display);
        benchmark::DoNotOptimize(&display);
    }
}
BENCHMARK(BM_ObserveAStepWithoutWrites);

// A step that drew or erased the gun: two rows written.
void BM_ObserveAGunFlash(benchmark::State& state) {
    FramePersistence persistence;
    Display display = pixel_display();
    Display frame;
    persistence.finish(display, frame);
    for (auto _ : state) {
        display.pixel(151, 198) ^= 15;
        display.pixel(150, 199) ^= 15;
        persistence.observe(display);
        benchmark::DoNotOptimize(&display);
    }
}
BENCHMARK(BM_ObserveAGunFlash);

// The end of a frame: every row kept, the frame copied out, the next interval started.
void BM_FinishAFrame(benchmark::State& state) {
    FramePersistence persistence;
    Display display = pixel_display();
    Display frame;
    for (auto _ : state) {
        persistence.finish(display, frame);
        benchmark::DoNotOptimize(&frame);
    }
}
BENCHMARK(BM_FinishAFrame);

}  // namespace
}  // namespace quinzelot
