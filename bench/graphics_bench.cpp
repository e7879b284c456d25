#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <random>

#include "services/machine.h"
#include "services/pixel_graphics.h"
#include "services/screen_state.h"
#include "services/shapes.h"

namespace quinzelot {
namespace {

// The pixel screen after the mode switch, on a platform that does nothing.
struct PixelScreen {
    PixelScreen() {
        state.display.mode = ScreenMode::pixels;
        state.foreground = 15;
    }

    void clear_box(int left, int top, int right, int bottom) {
        for (int y = std::max(top, 0); y <= std::min(bottom, kPixelHeight - 1); ++y) {
            std::ranges::fill(state.display.pixels_for_writing(
                                  y, std::max(left, 0), std::min(right, kPixelWidth - 1) + 1),
                              0);
        }
    }

    void draw_target(Point centre, ColourIndex colour) {
        const auto radius = static_cast<float>(18 - colour);
        shapes.draw_circle(centre, radius, colour);
        shapes.fill_area(centre, colour, colour);
        shapes.draw_circle(centre, radius, 0);
    }

    Platform platform;
    Machine machine{platform};
    ScreenState state;
    PixelGraphics graphics{machine, state};
    Shapes shapes{machine, state};
};

// The play loop's idle pass: the gun drawn and taken away again by exclusive-or.
void BM_GunIdlePass(benchmark::State& bench) {
    PixelScreen screen;
    screen.graphics.set_pixel({2, 1}, 15);
    screen.graphics.draw_line({1, 2}, {3, 2}, 15, kSolidLine, kLineOnly);
    std::array<std::uint8_t, 24> gun{};
    screen.graphics.get_block({1, 1}, {3, 2}, gun, 0);
    for (auto _ : bench) {
        screen.graphics.put_block({150, 198}, gun, 0, kBlockExclusiveOr);
        screen.graphics.put_block({150, 198}, gun, 0, kBlockExclusiveOr);
        benchmark::DoNotOptimize(screen.state.display.pixel_screen().data());
    }
}
BENCHMARK(BM_GunIdlePass);

// One target: outline, fill and black outline; the argument is its colour (radius 18 - c).
void BM_OneTarget(benchmark::State& bench) {
    PixelScreen screen;
    const auto colour = static_cast<ColourIndex>(bench.range(0));
    const int radius = 18 - colour;
    for (auto _ : bench) {
        screen.clear_box(160 - radius, 100 - radius, 160 + radius, 100 + radius);
        screen.draw_target({160, 100}, colour);
        benchmark::DoNotOptimize(screen.state.display.pixel_screen().data());
    }
    bench.SetLabel("radius " + std::to_string(radius));
}
BENCHMARK(BM_OneTarget)->Arg(2)->Arg(15);

// The whole screen flooded, each pass in the other colour over the last.
void BM_FillWholeScreen(benchmark::State& bench) {
    PixelScreen screen;
    ColourIndex colour = 3;
    for (auto _ : bench) {
        screen.shapes.fill_area({160, 100}, colour, colour);
        colour = static_cast<ColourIndex>(3 - colour);
        benchmark::DoNotOptimize(screen.state.display.pixel_screen().data());
    }
}
BENCHMARK(BM_FillWholeScreen);

// A round's field: 210 attempts at pseudo-random places, each drawn where the centre is free.
void BM_Place210Targets(benchmark::State& bench) {
    PixelScreen screen;
    for (auto _ : bench) {
        screen.state.display.fill_pixels(0);
        std::minstd_rand random(12345);
        std::uniform_int_distribution<int> column(10, 310);
        std::uniform_int_distribution<int> row(10, 160);
        std::uniform_int_distribution<int> colour(2, 15);
        for (int attempt = 0; attempt < 210; ++attempt) {
            const Point centre{static_cast<std::int16_t>(column(random)),
                               static_cast<std::int16_t>(row(random))};
            const auto c = static_cast<ColourIndex>(colour(random));
            if (screen.graphics.read_pixel(centre.x, centre.y) == 0) {
                screen.draw_target(centre, c);
            }
        }
        benchmark::DoNotOptimize(screen.state.display.pixel_screen().data());
    }
}
BENCHMARK(BM_Place210Targets)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quinzelot
