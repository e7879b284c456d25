// The headless runner's clips (--video): every frame and sample of the run in the lossless kind,
// the expected codecs and lengths in the others, the same file from the same script, and one line
// for what cannot be done.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/host/frame_composer.h"
#include "platform/seam/machine_time.h"
#include "support/clip_reader.h"
#include "support/png_reader.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace quinzelot {
namespace {

using testing::DecodedClip;
using testing::ProgramRun;
using testing::TempDir;

constexpr MachineTime kFrameClocks = frame_interval_at(60);

MachineTime clocks_of_ms(MachineTime ms) {
    return ms * kTimerHz / 1000;
}

// A script line at a machine time.
struct TimedLine {
    MachineTime at = 0;
    std::string line;
};

// A round at difficulty 5 with one shot, the gun moved about, and the results after it.
std::vector<TimedLine> a_round() {
    return {
        {clocks_of_ms(200), "type 5"},           {clocks_of_ms(200), "key Enter"},
        {clocks_of_ms(700), "mouse 160 100 1"},  {clocks_of_ms(701), "mouse 160 100 0"},
        {clocks_of_ms(2200), "mouse 100 100 1"}, {clocks_of_ms(2230), "mouse 100 100 0"},
        {clocks_of_ms(3400), "mouse 200 100 0"}, {clocks_of_ms(3900), "mouse 40 100 1"},
        {clocks_of_ms(3930), "mouse 40 100 0"},
    };
}

// The script of `lines` (in order of time) that ends at `end`.
std::string script_of(std::vector<TimedLine> lines, MachineTime end) {
    std::stable_sort(lines.begin(), lines.end(),
                     [](const TimedLine& a, const TimedLine& b) { return a.at < b.at; });
    lines.push_back({end, ""});
    std::string script;
    MachineTime now = 0;
    for (const TimedLine& timed : lines) {
        if (timed.at > now) {
            script += "wait " + std::to_string(timed.at - now) + "clk\n";
            now = timed.at;
        }
        if (!timed.line.empty()) {
            script += timed.line + "\n";
        }
    }
    return script;
}

ProgramRun run(const std::vector<std::string>& arguments, const TempDir& dir) {
    return testing::run_program(QUINZELOT_PROGRAM, arguments, dir.path());
}

// The number of clip frames of a run that ends at `end`: one per frame interval begun.
int frames_until(MachineTime end) {
    return static_cast<int>(end / kFrameClocks) + 1;
}

// How far `decoded` is from the picture `expected` scaled up to it by whole pixels: the number
// of pixels that differ, and the mean difference of a colour component.
struct Difference {
    long pixels = 0;
    double mean = 0;
};

Difference difference(const FrameImage& decoded, const FrameImage& expected) {
    Difference found;
    if (expected.width == 0 || decoded.width % expected.width != 0 ||
        decoded.height % expected.height != 0) {
        found.pixels = -1;
        return found;
    }
    const int across = decoded.width / expected.width;
    const int down = decoded.height / expected.height;
    double total = 0;
    for (int y = 0; y < decoded.height; ++y) {
        for (int x = 0; x < decoded.width; ++x) {
            const Rgb a = decoded.pixels[static_cast<std::size_t>(y * decoded.width + x)];
            const Rgb b =
                expected.pixels[static_cast<std::size_t>(y / down * expected.width + x / across)];
            const int d = std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
            found.pixels += d != 0;
            total += d;
        }
    }
    found.mean = total / (3.0 * decoded.width * decoded.height);
    return found;
}

// The clip `clip_file` of the round that ends at `end` as played (the script "plain"), and from
// another run the frame a window shows at each frame's time as fN.png; "" or what the runs said.
std::string clip_and_frames_of_a_round(const TempDir& dir, MachineTime end,
                                       const std::string& clip_file) {
    std::vector<TimedLine> with_frames = a_round();
    for (MachineTime at = 0; at <= end; at += kFrameClocks) {
        with_frames.push_back({at, "frame f" + std::to_string(at / kFrameClocks) + ".png"});
    }
    testing::write_file(dir.path() / "framed", script_of(with_frames, end));
    testing::write_file(dir.path() / "plain", script_of(a_round(), end));
    const ProgramRun clip_run = run({"--headless", "plain", "--video", clip_file}, dir);
    const ProgramRun frames_run = run({"--headless", "framed"}, dir);
    if (clip_run.exit_status != 0 || !clip_run.err.empty()) {
        return "the clip's run: " + clip_run.err;
    }
    return frames_run.exit_status == 0 ? "" : "the frames' run: " + frames_run.err;
}

TEST(Video, TheLosslessClipHoldsEveryFrameAndSampleOfTheRun) {
    TempDir dir;
    const MachineTime end = clocks_of_ms(5500);
    // The clip, the frames and the sound the player hears.
    ASSERT_EQ(clip_and_frames_of_a_round(dir, end, "round.mkv"), "");
    const ProgramRun wav_run = run({"--headless", "plain", "--wav", "round.wav"}, dir);
    ASSERT_EQ(wav_run.exit_status, 0) << wav_run.err;

    DecodedClip clip;
    int index = 0;
    int differing = 0;
    bool saw_text = false;
    bool saw_pixels = false;
    const std::string error =
        testing::read_clip(dir.file("round.mkv"), clip, [&](const FrameImage& decoded) {
            FrameImage dump;
            ASSERT_TRUE(testing::read_png(dir.file("f" + std::to_string(index) + ".png"), dump))
                << "no frame dump " << index;
            (dump.width == 640 ? saw_text : saw_pixels) = true;
            const Difference found = difference(decoded, dump);
            if (found.pixels != 0 && ++differing <= 3) {
                ADD_FAILURE() << "frame " << index << ": " << found.pixels << " pixels differ";
            }
            ++index;
        });
    ASSERT_EQ(error, "");
    EXPECT_EQ(clip.video_codec, "ffv1");
    EXPECT_EQ(clip.audio_codec, "flac");
    EXPECT_EQ(clip.width, 640);
    EXPECT_EQ(clip.height, 200);
    EXPECT_EQ(differing, 0);
    EXPECT_TRUE(saw_text && saw_pixels) << "the round shows both modes";
    // 60 frames a second of machine time.
    EXPECT_EQ(clip.frames, frames_until(end));
    EXPECT_NEAR(clip.frames, 5.5 * 60, 1);

    const std::string wav = testing::read_file(dir.path() / "round.wav");
    ASSERT_GT(wav.size(), 44u);
    const std::string decoded_sound(reinterpret_cast<const char*>(clip.samples.data()),
                                    clip.samples.size() * sizeof(std::int16_t));
    EXPECT_EQ(clip.sample_rate_hz, 48000);
    EXPECT_EQ(clip.samples.size(), (wav.size() - 44) / 2);
    EXPECT_TRUE(decoded_sound == wav.substr(44)) << "the clip's sound is the WAV's";
}

// Where `shown` and `before` (of one size) differ, how far `decoded` (a whole multiple of their
// size) is from each: the sums of the colour components' differences.
struct Nearness {
    long to_shown = 0;
    long to_before = 0;
};

Nearness nearness(const FrameImage& decoded, const FrameImage& shown, const FrameImage& before) {
    Nearness found;
    const int across = decoded.width / shown.width;
    const int down = decoded.height / shown.height;
    const auto distance = [](Rgb a, Rgb b) {
        return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
    };
    for (int y = 0; y < decoded.height; ++y) {
        for (int x = 0; x < decoded.width; ++x) {
            const auto at = static_cast<std::size_t>(y / down * shown.width + x / across);
            if (distance(shown.pixels[at], before.pixels[at]) != 0) {
                const Rgb pixel = decoded.pixels[static_cast<std::size_t>(y * decoded.width + x)];
                found.to_shown += distance(pixel, shown.pixels[at]);
                found.to_before += distance(pixel, before.pixels[at]);
            }
        }
    }
    return found;
}

TEST(Video, EachFrameOfTheLossyClipShowsWhatTheWindowShowedAtItsTime) {
    TempDir dir;
    const MachineTime end = clocks_of_ms(5500);
    ASSERT_EQ(clip_and_frames_of_a_round(dir, end, "round.webm"), "");

    // Each frame is nearer the picture shown at its time than the last other picture before it,
    // where the two differ: a frame that shows a picture of its past is caught.
    DecodedClip clip;
    int index = 0;
    int compared = 0;
    int wrong = 0;
    FrameImage shown;
    FrameImage before;
    const std::string error =
        testing::read_clip(dir.file("round.webm"), clip, [&](const FrameImage& decoded) {
            FrameImage dump;
            ASSERT_TRUE(testing::read_png(dir.file("f" + std::to_string(index) + ".png"), dump))
                << "no frame dump " << index;
            if (shown.width != 0 &&
                (dump.width != shown.width || difference(dump, shown).pixels != 0)) {
                before = std::move(shown);
            }
            shown = std::move(dump);
            EXPECT_LT(difference(decoded, shown).mean, 4.0) << "frame " << index;
            if (before.width == shown.width) {
                const Nearness found = nearness(decoded, shown, before);
                ++compared;
                if (found.to_shown >= found.to_before && ++wrong <= 3) {
                    ADD_FAILURE() << "frame " << index << " is nearer a picture before it";
                }
            }
            ++index;
        });
    ASSERT_EQ(error, "");
    EXPECT_EQ(clip.frames, frames_until(end));
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(compared, clip.frames / 2);
}

TEST(Video, EachKindDecodesWithItsCodecsLengthAndSound) {
    TempDir dir;
    const MachineTime end = clocks_of_ms(3000);
    std::vector<TimedLine> lines = a_round();
    std::erase_if(lines, [&](const TimedLine& line) { return line.at > end; });
    lines.push_back({end, "frame last.png"});
    testing::write_file(dir.path() / "s", script_of(lines, end));
    FrameImage last_dump;

    struct Case {
        std::string file;
        int scale;
        std::string video_codec;
        std::string audio_codec;  // empty: no sound
        int frames_per_second;
        bool lossless;
    };
    const Case cases[] = {
        {"a.webm", 1, "vp9", "opus", 60, false}, {"a.mp4", 1, "h264", "aac", 60, false},
        {"a.mkv", 1, "ffv1", "flac", 60, true},  {"a.gif", 3, "gif", "", 50, true},
        {"a.apng", 1, "apng", "", 60, true},     {"A.WEBM", 2, "vp9", "opus", 60, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::vector<std::string> arguments{"--headless", "s", "--video", c.file};
        if (c.scale != 1) {
            arguments.insert(arguments.end(), {"--video-scale", std::to_string(c.scale)});
        }
        const ProgramRun result = run(arguments, dir);
        ASSERT_EQ(result.exit_status, 0) << result.err;
        EXPECT_EQ(result.err, "");
        ASSERT_TRUE(testing::read_png(dir.file("last.png"), last_dump));

        DecodedClip clip;
        FrameImage last_frame;
        ASSERT_EQ(testing::read_clip(dir.file(c.file), clip,
                                     [&](const FrameImage& frame) { last_frame = frame; }),
                  "");
        EXPECT_EQ(clip.video_codec, c.video_codec);
        EXPECT_EQ(clip.audio_codec, c.audio_codec);
        EXPECT_EQ(clip.width, 640 * c.scale);
        EXPECT_EQ(clip.height, 200 * c.scale);
        const int expected_frames =
            static_cast<int>(end / kFrameClocks * c.frames_per_second / 60) + 1;
        EXPECT_EQ(clip.frames, expected_frames);
        const double frame_seconds = 1.0 / c.frames_per_second;
        EXPECT_NEAR(clip.duration_seconds, expected_frames * frame_seconds, frame_seconds);
        if (c.frames_per_second == 60) {
            // Some containers keep the shown width in whole pixels: 4:3 to a pixel.
            ASSERT_GT(clip.aspect_den, 0);
            const double shown_width =
                clip.width * static_cast<double>(clip.aspect_num) / clip.aspect_den;
            EXPECT_NEAR(shown_width, clip.height * 4.0 / 3.0, 1.0) << "shown 4:3";
        }
        if (!c.audio_codec.empty()) {
            const auto loudest = std::max_element(
                clip.samples.begin(), clip.samples.end(),
                [](std::int16_t a, std::int16_t b) { return std::abs(a) < std::abs(b); });
            ASSERT_NE(loudest, clip.samples.end());
            EXPECT_GT(std::abs(*loudest), 1000) << "the shot and the chirps are heard";
            EXPECT_NEAR(static_cast<double>(clip.samples.size()) / 48000.0, 3.0, 0.1);
        }
        // The last frame is the run's last; the lossy kinds come close.
        const Difference found = difference(last_frame, last_dump);
        if (c.lossless) {
            EXPECT_EQ(found.pixels, 0);
        } else {
            EXPECT_GE(found.pixels, 0);
            EXPECT_LT(found.mean, 4.0);
        }
    }
}

TEST(Video, TheSameScriptGivesTheSameFile) {
    TempDir dir;
    testing::write_file(dir.path() / "s", script_of(a_round(), clocks_of_ms(2500)));
    for (const char* file : {"1.webm", "2.webm", "1.mp4", "2.mp4"}) {
        const ProgramRun result = run({"--headless", "s", "--video", file}, dir);
        ASSERT_EQ(result.exit_status, 0) << result.err;
    }
    for (const char* kind : {"webm", "mp4"}) {
        const std::string first = testing::read_file(dir.path() / ("1." + std::string(kind)));
        EXPECT_GT(first.size(), 1000u);
        EXPECT_TRUE(first == testing::read_file(dir.path() / ("2." + std::string(kind)))) << kind;
    }
}

TEST(Video, WhatCannotBeDoneIsOneLine) {
    TempDir dir;
    testing::write_file(dir.path() / "s", "wait 100\n");
    std::filesystem::create_symlink("/dev/full", dir.path() / "full.mkv");
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string message;
    };
    const Case cases[] = {
        {{"--headless", "s", "--video", "a.avi"},
         2,
         "quinzelot: cannot write the video a.avi: expected a file name ending in .webm, .mp4, "
         ".mkv, .gif or .apng\n"},
        {{"--headless", "s", "--video", "no/dir/a.webm"},
         2,
         "quinzelot: cannot write the video no/dir/a.webm: No such file or directory\n"},
        {{"--video", "a.webm"}, 2, "quinzelot: --video needs --headless SCRIPT\n"},
        {{"--headless", "s", "--video", "a.webm", "--video-scale", "0"},
         2,
         "quinzelot: --video-scale 0: expected a whole number 1 to 8\n"},
        {{"--headless", "s", "--video", "a.webm", "--video-scale", "9"},
         2,
         "quinzelot: --video-scale 9: expected a whole number 1 to 8\n"},
        {{"--headless", "s", "--video-scale", "2"},
         2,
         "quinzelot: --video-scale needs --video FILE\n"},
        // A full disk: the run goes to its end, then says so.
        {{"--headless", "s", "--video", "full.mkv"},
         1,
         "quinzelot: cannot write the video full.mkv: cannot finish the file: No space left on "
         "device\n"},
    };
    for (const Case& c : cases) {
        const ProgramRun result = run(c.arguments, dir);
        EXPECT_EQ(result.exit_status, c.status) << c.message;
        EXPECT_EQ(result.err, c.message);
    }
}

}  // namespace
}  // namespace quinzelot
