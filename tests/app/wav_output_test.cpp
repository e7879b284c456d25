// The headless runner's WAV file against its trace: the whole game, shot after shot, rendered
// as the bare square wave, must sound every note at its pitch with every edge where the
// timer puts it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <sstream>

#include "platform/seam/machine_time.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace quinzelot {
namespace {

using testing::ProgramRun;
using testing::TempDir;
using Samples = std::vector<std::int16_t>;

constexpr double kSampleRate = 48000.0;
constexpr double kPeak = 8192.0;

struct TraceLine {
    std::string kind;  // "tone", "off" or "bell"
    MachineTime at = 0;
    std::uint32_t divisor = 0;
    std::uint32_t ticks = 0;
};

std::vector<TraceLine> read_trace(const std::string& text) {
    std::vector<TraceLine> lines;
    std::istringstream in(text);
    for (std::string kind; in >> kind;) {
        TraceLine line{kind};
        std::uint64_t tick = 0;
        in >> tick;
        line.at = tick * kToneTickClocks;
        if (kind == "tone") {
            in >> line.divisor >> line.ticks;
        }
        lines.push_back(line);
    }
    return lines;
}

// The samples of a 16-bit mono 48 kHz WAV file with the 44-byte header the runner writes.
Samples read_wav(const std::string& bytes) {
    EXPECT_GE(bytes.size(), 44u);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(bytes.substr(36, 4), "data");
    Samples samples((bytes.size() - 44) / 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const auto low = static_cast<std::uint8_t>(bytes[44 + 2 * i]);
        const auto high = static_cast<std::uint8_t>(bytes[45 + 2 * i]);
        samples[i] = static_cast<std::int16_t>(low | high << 8);
    }
    return samples;
}

double position_of(MachineTime t) {
    return static_cast<double>(t) * kSampleRate / static_cast<double>(kTimerHz);
}

enum class Crossings { all, square_edges };

// Where the wave crosses `level` between samples `from` and `to`. Of a square wave's edges only,
// when asked: there both samples beyond the crossing pair lie well away from the level, which
// leaves out the band limit's small ripple.
std::vector<double> crossings(const Samples& s, double from, double to, double level,
                              Crossings which = Crossings::all) {
    std::vector<double> found;
    const auto first = static_cast<std::size_t>(std::max(1.0, std::ceil(from)));
    const auto last = std::min(s.size() - 2, static_cast<std::size_t>(to));
    for (std::size_t k = first; k < last; ++k) {
        const double a = s[k] - level;
        const double b = s[k + 1] - level;
        const bool big =
            std::abs(s[k - 1] - level) > kPeak / 2 && std::abs(s[k + 2] - level) > kPeak / 2;
        if ((a < 0.0) != (b < 0.0) && (big || which == Crossings::all)) {
            found.push_back(static_cast<double>(k) + a / (a - b));
        }
    }
    return found;
}

// The timer's square wave for one burst: it starts high at the first note; each half cycle
// lasts half the count in force when it starts (the high half one clock longer for an odd
// count), and that is the count of the latest note started by then.
struct Edge {
    MachineTime at;
    std::uint32_t count;
};
std::vector<Edge> timer_edges(const std::vector<TraceLine>& notes, MachineTime off) {
    std::vector<Edge> edges;
    std::size_t current = 0;
    bool high = true;
    for (MachineTime at = notes.front().at; at < off;) {
        while (current + 1 < notes.size() && notes[current + 1].at <= at) {
            ++current;
        }
        const std::uint32_t count = notes[current].divisor;
        edges.push_back({at, count});
        at += high ? (count + 1) / 2 : count / 2;
        high = !high;
    }
    return edges;
}

struct WavRun {
    std::vector<TraceLine> trace;
    Samples wav;
};

WavRun run_script(const std::string& script, const std::vector<std::string>& extra_arguments) {
    const TempDir dir;
    testing::write_file(dir.path() / "script", script);
    std::vector<std::string> arguments{"--headless", "script", "--trace",
                                       "trace",      "--wav",  "sound.wav"};
    arguments.insert(arguments.end(), extra_arguments.begin(), extra_arguments.end());
    const ProgramRun run = testing::run_program(QUINZELOT_PROGRAM, arguments, dir.path());
    EXPECT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    return {read_trace(testing::read_file(dir.path() / "trace")),
            read_wav(testing::read_file(dir.path() / "sound.wav"))};
}

// Difficulty 5, the pointer at column 100 and the button held from the start click on: the
// targets' chirps, then shot after shot until the round's four seconds are over.
const char* const kHeldFireScript =
    "wait 200\ntype 5\nkey Enter\nwait 500\nmouse 100 100 1\nwait 6000\n";

TEST(WavOutput, EveryNoteOfAGameSoundsAtItsPitchWithItsEdgesOnTheTimersTimes) {
    const WavRun run = run_script(kHeldFireScript, {"--speaker", "raw"});
    ASSERT_FALSE(run.trace.empty());
    ASSERT_EQ(run.trace.back().kind, "off");

    double worst_edge_samples = 0.0;
    double worst_pitch_error = 0.0;
    std::size_t bursts = 0;
    std::size_t measured_notes = 0;
    for (std::size_t first = 0; first < run.trace.size();) {
        std::size_t off = first;
        while (run.trace[off].kind == "tone") {
            ++off;
        }
        ASSERT_EQ(run.trace[off].kind, "off");
        const std::vector<TraceLine> notes(run.trace.begin() + static_cast<std::ptrdiff_t>(first),
                                           run.trace.begin() + static_cast<std::ptrdiff_t>(off));
        const MachineTime off_at = run.trace[off].at;
        first = off + 1;
        ++bursts;
        SCOPED_TRACE(::testing::Message() << "burst from tone tick " << notes.front().at / 2048);

        // The burst rises from silence at its first tone tick and falls silent at its last.
        const double start = position_of(notes.front().at);
        const double stop = position_of(off_at);
        const std::vector<double> rise = crossings(run.wav, start - 3, start + 3, kPeak / 2);
        ASSERT_EQ(rise.size(), 1u);
        worst_edge_samples = std::max(worst_edge_samples, std::abs(rise.front() - start));
        const auto k = static_cast<std::size_t>(stop);
        const double middle = (run.wav[k - 5] + run.wav[k + 6]) / 2.0;
        const std::vector<double> fall = crossings(run.wav, stop - 3, stop + 3, middle);
        ASSERT_EQ(fall.size(), 1u);
        worst_edge_samples = std::max(worst_edge_samples, std::abs(fall.front() - stop));

        // Every edge in between, one for one, where the timer puts it: no gap anywhere, so
        // a shot's one-tick notes make one continuous whistle.
        std::vector<Edge> expected = timer_edges(notes, off_at);
        std::erase_if(expected, [&](const Edge& e) {
            return position_of(e.at) < start + 3 || position_of(e.at) > stop - 3;
        });
        const std::vector<double> found =
            crossings(run.wav, start + 2, stop - 2, 0.0, Crossings::square_edges);
        ASSERT_EQ(found.size(), expected.size());
        for (std::size_t i = 0; i < found.size(); ++i) {
            const double error = std::abs(found[i] - position_of(expected[i].at));
            worst_edge_samples = std::max(worst_edge_samples, error);
            ASSERT_LT(error, 1.0) << "edge " << i << " of the burst";
        }
        // The pitch of every stretch of one count that holds two whole cycles or more.
        for (std::size_t i = 0; i < expected.size();) {
            std::size_t j = i;
            while (j + 1 < expected.size() && expected[j + 1].count == expected[i].count) {
                ++j;
            }
            if (j - i >= 4) {
                const double due = position_of(expected[j].at) - position_of(expected[i].at);
                const double error = std::abs((found[j] - found[i]) - due) / due;
                worst_pitch_error = std::max(worst_pitch_error, error);
                EXPECT_LT(error, 0.001) << "count " << expected[i].count;
                ++measured_notes;
            }
            i = j + 1;
        }
    }
    std::printf(
        "%zu bursts, %zu notes' pitch measured: worst pitch error %.1f ppm, worst edge "
        "%.3f samples off\n",
        bursts, measured_notes, worst_pitch_error * 1e6, worst_edge_samples);
    EXPECT_LT(worst_edge_samples, 1.0);
}

TEST(WavOutput, AShotIsOneFallingRunOf198ToneTicksAndAHitTwoNotesBackToBack) {
    const WavRun run = run_script(kHeldFireScript, {});
    const std::vector<TraceLine>& trace = run.trace;
    // The trace of a whole shot: 198 one-tick notes on consecutive tone ticks, 644 Hz falling
    // by 3 Hz a tick to 53 Hz.
    bool whole_shot = false;
    bool hit = false;
    for (std::size_t i = 0; i + 1 < trace.size(); ++i) {
        if (trace[i].kind == "tone" && trace[i].divisor == 1193180 / 644 &&
            i + 198 <= trace.size()) {
            bool run_of_ticks = true;
            for (std::size_t k = 0; k < 198; ++k) {
                const TraceLine& line = trace[i + k];
                run_of_ticks = run_of_ticks && line.kind == "tone" && line.ticks == 1 &&
                               line.at == trace[i].at + k * kToneTickClocks &&
                               line.divisor == 1193180 / (3 * (198 - k) + 50);
            }
            whole_shot = whole_shot || run_of_ticks;
        }
        if (trace[i].kind == "tone" && trace[i].ticks == 19) {
            const TraceLine& next = trace[i + 1];
            ASSERT_EQ(next.kind, "tone");
            EXPECT_EQ(next.ticks, 19u);
            EXPECT_EQ(next.at, trace[i].at + 19 * kToneTickClocks);
            hit = true;
            // Both notes sound at their pitch in the small loudspeaker's WAV too: the time of
            // 8 cycles, from the second cycle on, once the join's half cycle is over.
            for (const TraceLine& note : {trace[i], next}) {
                const double from = position_of(note.at) + 96;
                const std::vector<double> found =
                    crossings(run.wav, from, position_of(note.at + 19 * kToneTickClocks), 0.0);
                ASSERT_GE(found.size(), 18u);
                const double cycles_hz = 8.0 * kSampleRate / (found[17] - found[1]);
                EXPECT_NEAR(cycles_hz, 1193180.0 / note.divisor, 0.001 * 1193180.0 / note.divisor);
            }
            ++i;
        }
    }
    EXPECT_TRUE(whole_shot);
    EXPECT_TRUE(hit);
}

// Level of one frequency in a stretch of the signal (Goertzel), per sample.
double level_at(const Samples& s, double from, double to, double frequency_hz) {
    const double w = 2.0 * std::numbers::pi * frequency_hz / kSampleRate;
    double s1 = 0.0;
    double s2 = 0.0;
    const auto first = static_cast<std::size_t>(from);
    const auto last = std::min(s.size(), static_cast<std::size_t>(to));
    for (std::size_t k = first; k < last; ++k) {
        const double s0 = s[k] + 2.0 * std::cos(w) * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return std::sqrt(s1 * s1 + s2 * s2 - 2.0 * std::cos(w) * s1 * s2) /
           static_cast<double>(last - first);
}

TEST(WavOutput, TheConsoleBellIsATenthOfASecondOf800Hz) {
    // Up is refused with the bell at tone tick 1000.
    const WavRun run = run_script("wait 2048000clk\nkey Up\nwait 400\n", {"--speaker", "raw"});
    ASSERT_EQ(run.trace.size(), 1u);
    ASSERT_EQ(run.trace.front().kind, "bell");
    const double at = position_of(run.trace.front().at);
    const double beep_hz = 1193180.0 / 1491;
    const double during = level_at(run.wav, at, at + 4800, beep_hz);
    const double after = level_at(run.wav, at + 4900, at + 9700, beep_hz);
    const double before = level_at(run.wav, at - 4800, at, beep_hz);
    EXPECT_GT(during, 1000.0 * std::max(after, before) + 1000.0);
    const std::vector<double> edges =
        crossings(run.wav, at + 1, at + 9600, 0.0, Crossings::square_edges);
    ASSERT_FALSE(edges.empty());
    EXPECT_NEAR(edges.back(), at + 4800, 31.0);  // within the wave's last half cycle
}

}  // namespace
}  // namespace quinzelot
