// What the headless runner's output lines cost: a text dump and a screenshot of a full pixel
// screen, and reading a long script.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/headless/script.h"
#include "platform/host/frame_image.h"
#include "platform/host/text_dump.h"
#include "platform/png/png_writer.h"

namespace quinzelot {
namespace {

Display busy_pixel_screen() {
    Display display;
    display.mode = ScreenMode::pixels;
    for (int y = 0; y < kPixelHeight; ++y) {
        for (int x = 0; x < kPixelWidth; ++x) {
            // Steps of 7 across and 13 down, modulo 16, leave no runs of one colour: row 0 starts
            // 0, 7, 14, 5. As 7 and 16 share no factor, 16 neighbouring pixels in a row show all
            // 16 colours.
            display.set_pixel(x, y, static_cast<std::uint8_t>((x * 7 + y * 13) % 16));
        }
    }
    return display;
}

void BM_TextDumpOfAPixelScreen(benchmark::State& state) {
    // Built before the loop, so drawing the pattern is not timed.
    const Display display = busy_pixel_screen();
    for (auto _ : state) {
        benchmark::DoNotOptimize(text_dump(display));
    }
}
BENCHMARK(BM_TextDumpOfAPixelScreen);

void BM_ScreenshotOfAPixelScreen(benchmark::State& state) {
    const Display display = busy_pixel_screen();
    FrameImage image;
    for (auto _ : state) {
        // Rendering and PNG encoding are timed together, and each pass renders into the same image
        // object.
        render_display(display, BlinkPhase::visible, image);
        benchmark::DoNotOptimize(encode_png(image));
    }
}
BENCHMARK(BM_ScreenshotOfAPixelScreen);

void BM_ParseAThousandLineScript(benchmark::State& state) {
    std::string text;
    // 250 rounds of four lines give the thousand, one line for each of four commands.
    for (int i = 0; i < 250; ++i) {
        text += "wait 12.5\ntype 3\nkey Ctrl+Left\nmouse 160 100 1\n";
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(parse_script("bench", text));
    }
}
BENCHMARK(BM_ParseAThousandLineScript);

}  // namespace
}  // namespace quinzelot
