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

void flip(Display& display, int x, int y) {
    display.set_pixel(x, y, display.pixel(x, y) ^ 15);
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
        flip(display, 151, 198);
        flip(display, 150, 199);
        persistence.observe(display);
        benchmark::DoNotOptimize(&display);
    }
}
BENCHMARK(BM_ObserveAGunFlash);

// The end of a frame whose interval drew and erased the gun: the rows it wrote copied out, the
// next interval started.
void BM_FinishAFrameWithTheGun(benchmark::State& state) {
    FramePersistence persistence;
    Display display = pixel_display();
    Display frame;
    persistence.finish(display, frame);
    for (auto _ : state) {
        for (int flash = 0; flash < 2; ++flash) {
            flip(display, 151, 198);
            flip(display, 150, 199);
            persistence.observe(display);
        }
        persistence.finish(display, frame);
        benchmark::DoNotOptimize(&frame);
    }
}
BENCHMARK(BM_FinishAFrameWithTheGun);

// The end of a frame after the whole screen was written (a fill or a clear): every row.
void BM_FinishAFrameAfterAWholeScreen(benchmark::State& state) {
    FramePersistence persistence;
    Display display = pixel_display();
    Display frame;
    persistence.finish(display, frame);
    std::uint8_t colour = 0;
    for (auto _ : state) {
        display.fill_pixels(colour++ & 15);
        persistence.finish(display, frame);
        benchmark::DoNotOptimize(&frame);
    }
}
BENCHMARK(BM_FinishAFrameAfterAWholeScreen);

}  // namespace
}  // namespace quinzelot
