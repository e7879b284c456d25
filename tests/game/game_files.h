#pragma once

// Reading what a headless run leaves, for comparison with the game model: screenshots back into
// colour indices, the trace into its tone lines, and runs of the built program on a script.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "game/game_model.h"
#include "platform/seam/display.h"
#include "support/png_reader.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace quinzelot::model {

// A mode 7 screenshot as colour indices; nullopt if it is not a 320 x 200 picture in the
// palette's colours.
inline std::optional<Screen> read_screenshot(const std::filesystem::path& path) {
    FrameImage image;
    if (!testing::read_png(path.string(), image) || image.width != kWidth ||
        image.height != kHeight) {
        return std::nullopt;
    }
    Screen screen;
    for (int i = 0; i < kWidth * kHeight; ++i) {
        const Rgb pixel = image.pixels[static_cast<std::size_t>(i)];
        int index = -1;
        for (int c = 0; c < 16; ++c) {
            const Rgb want = kPalette[static_cast<std::size_t>(c)];
            if (pixel.r == want.r && pixel.g == want.g && pixel.b == want.b) {
                index = c;
            }
        }
        if (index < 0) {
            return std::nullopt;
        }
        screen.pixels[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(index);
    }
    return screen;
}

// One "tone T DIVISOR TICKS" line of a trace.
struct ToneLine {
    long tick = 0;
    int divisor = 0;
    int ticks = 0;
};

inline std::vector<ToneLine> tones_of_trace(const std::string& trace) {
    std::vector<ToneLine> tones;
    std::istringstream in(trace);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "tone") {
            ToneLine tone;
            words >> tone.tick >> tone.divisor >> tone.ticks;
            tones.push_back(tone);
        }
    }
    return tones;
}

// Where two screens differ, outside the score line's cells (rows 0..7, columns below
// `skip_columns`), as a short readable list; empty when they agree.
inline std::string screen_difference(const Screen& want, const Screen& got, int skip_columns) {
    std::ostringstream out;
    int shown = 0;
    int total = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (y < 8 && x < skip_columns) {
                continue;
            }
            if (want.at(x, y) != got.at(x, y)) {
                ++total;
                if (shown++ < 10) {
                    out << " (" << x << "," << y << ") model " << want.at(x, y) << " program "
                        << got.at(x, y) << ";";
                }
            }
        }
    }
    if (total > 0) {
        out << " " << total << " pixels in all";
    }
    return out.str();
}

// As screen_difference, but a screenshot taken while the idle pass shows the gun at
// `gun_column` agrees too.
inline std::string difference_but_gun(const Screen& want, const Screen& got, int skip_columns,
                                      int gun_column) {
    const std::string plain = screen_difference(want, got, skip_columns);
    if (plain.empty()) {
        return plain;
    }
    Screen with_gun = want;
    draw_gun(with_gun, gun_column);
    return screen_difference(with_gun, got, skip_columns).empty() ? "" : plain;
}

// The files a headless run of `script` left in a fresh directory, read back by name.
struct HeadlessRun {
    testing::TempDir directory;
    int exit_status = -1;
    std::string out;

    std::string file(const std::string& name) const {
        return testing::read_file(directory.path() / name);
    }
    std::optional<Screen> screenshot(const std::string& name) const {
        return read_screenshot(directory.path() / name);
    }
    // Row `row` (1-based) of the text dump `name`, without its line end.
    std::string text_row(const std::string& name, int row) const {
        std::istringstream in(file(name));
        std::string line;
        for (int i = 0; i < row && std::getline(in, line); ++i) {
        }
        return line;
    }
};

// Runs the built program headless on `script`, with a trace and `extra` arguments.
inline void run_script(HeadlessRun& run, const std::string& script,
                       const std::vector<std::string>& extra = {}) {
    testing::write_file(run.directory.path() / "script", script);
    std::vector<std::string> arguments{"--headless", "script", "--trace", "trace"};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    const testing::ProgramRun result =
        testing::run_program(QUINZELOT_PROGRAM, arguments, run.directory.path());
    run.exit_status = result.exit_status;
    run.out = result.out;
}

}  // namespace quinzelot::model
