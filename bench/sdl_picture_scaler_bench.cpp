// What drawing the picture into the window's surface costs the main thread, by scaler: the two
// rows the moving gun changes, and the whole picture (a new screen, a resized window). The
// pictures are the default window on a 1080-line desktop (1280 x 960, 4 x 4.8 a game pixel) and
// full screen there (1440 x 1080, 4.5 x 5.4).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "platform/sdl/picture_scaler.h"

namespace quinzelot {
namespace {

FrameImage varied_image() {
    FrameImage image{320, 200, {}};
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            image.pixels.push_back(kPalette[static_cast<std::size_t>((x / 3 + y / 5) % 16)]);
        }
    }
    return image;
}

void draw_band(benchmark::State& state, Scaler scaler, RowBand band) {
    const Rect picture{0, 0, static_cast<int>(state.range(0)), static_cast<int>(state.range(1))};
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(picture.width) *
                                      static_cast<std::size_t>(picture.height));
    const SurfacePixels surface{pixels.data(), picture.width, PixelLayout{}};
    const FrameImage image = varied_image();
    PictureScaler drawer(scaler);
    for (auto _ : state) {
        benchmark::DoNotOptimize(drawer.draw_rows(surface, image, picture, band));
        benchmark::ClobberMemory();
    }
}

void BM_SharpGunRows(benchmark::State& state) {
    draw_band(state, Scaler::sharp, {198, 200});
}
void BM_NearestGunRows(benchmark::State& state) {
    draw_band(state, Scaler::nearest, {198, 200});
}
void BM_SharpWholePicture(benchmark::State& state) {
    draw_band(state, Scaler::sharp, {0, 200});
}
void BM_NearestWholePicture(benchmark::State& state) {
    draw_band(state, Scaler::nearest, {0, 200});
}

void picture_sizes(benchmark::internal::Benchmark* bench) {
    bench->Args({1280, 960})->Args({1440, 1080})->Unit(benchmark::kMicrosecond);
}
BENCHMARK(BM_SharpGunRows)->Apply(picture_sizes);
BENCHMARK(BM_NearestGunRows)->Apply(picture_sizes);
BENCHMARK(BM_SharpWholePicture)->Apply(picture_sizes);
BENCHMARK(BM_NearestWholePicture)->Apply(picture_sizes);

}  // namespace
}  // namespace quinzelot
