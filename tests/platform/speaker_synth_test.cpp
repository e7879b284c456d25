#include "platform/host/speaker_synth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>

#include "services/tone_output.h"
#include "support/fake_platform.h"

namespace quinzelot {
namespace {

using testing::FakePlatform;
using Sound = FakePlatform::Sound;
using Samples = std::vector<std::int16_t>;

constexpr double kSampleRate = SpeakerSynth::kSampleRateHz;
// The square wave's peak in sample units, as the synthesiser sets it.
constexpr double kPeak = 8192.0;

// Where machine time `t` falls in the sample stream, as a fractional sample index.
double position_of(MachineTime t) {
    return static_cast<double>(t) * kSampleRate / static_cast<double>(kTimerHz);
}

Samples render_all(SpeakerSynth& synth, MachineTime end) {
    Samples out;
    synth.render_until(end + SpeakerSynth::kLookaheadClocks, out);
    return out;
}

Samples render_sounds(const std::vector<Sound>& sounds, MachineTime end, SpeakerModel model) {
    SpeakerSynth synth(model);
    for (const Sound& sound : sounds) {
        if (sound.kind == Sound::Kind::note) {
            synth.note(sound.at, sound.divisor);
        } else {
            synth.off(sound.at);
        }
    }
    return render_all(synth, end);
}

// Fractional sample positions where the signal crosses `level`, between two sample indices.
std::vector<double> crossings(const Samples& s, double from, double to, double level = 0.0) {
    std::vector<double> found;
    const auto first = static_cast<std::size_t>(std::max(0.0, std::ceil(from)));
    const auto last = std::min(s.size() - 1, static_cast<std::size_t>(to));
    for (std::size_t k = first; k < last; ++k) {
        const double a = s[k] - level;
        const double b = s[k + 1] - level;
        if ((a < 0.0) != (b < 0.0)) {
            found.push_back(static_cast<double>(k) + a / (a - b));
        }
    }
    return found;
}

// Pitch from the time between the first and the last of the zero crossings in a span.
double measured_frequency_hz(const Samples& s, double from, double to) {
    const std::vector<double> c = crossings(s, from, to);
    if (c.size() < 3) {
        return 0.0;
    }
    const double half_cycles = static_cast<double>(c.size() - 1);
    return half_cycles / 2.0 * kSampleRate / (c.back() - c.front());
}

// Level of one frequency in a Hann-windowed stretch of the signal (Goertzel).
double level_at(const Samples& s, double frequency_hz) {
    const double w = 2.0 * std::numbers::pi * frequency_hz / kSampleRate;
    double s1 = 0.0;
    double s2 = 0.0;
    const double n = static_cast<double>(s.size());
    for (std::size_t k = 0; k < s.size(); ++k) {
        const double hann =
            0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(k) / n);
        const double s0 = hann * s[k] + 2.0 * std::cos(w) * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return std::sqrt(s1 * s1 + s2 * s2 - 2.0 * std::cos(w) * s1 * s2);
}

double decibels(double ratio) {
    return 20.0 * std::log10(ratio);
}

TEST(SpeakerSynth, EveryNoteOfABurstSoundsAtItsDivisorsPitchFromItsToneTick) {
    FakePlatform platform;
    platform.wait_forever();
    Machine machine(platform);
    ToneOutput tones(machine);
    // Two joined runs of notes with a silence between them, across the game's range.
    for (const std::int16_t frequency : {1500, 644, 100, 53}) {
        tones.play_tone(frequency, 3.0f);
    }
    machine.wait_until([&] { return !tones.tone_timer_active(); });
    machine.spend(kClockTickClocks);
    for (const std::int16_t frequency : {330, 1680, 0, 1000}) {
        tones.play_tone(frequency, 3.0f);
    }
    machine.wait_until([&] { return !tones.tone_timer_active(); });
    const std::vector<Sound>& sounds = platform.sounds;
    ASSERT_EQ(sounds.size(), 10u);
    const Samples pcm = render_sounds(sounds, machine.now() + kClockTickClocks, SpeakerModel::raw);

    double worst_pitch_error = 0.0;
    double worst_edge_samples = 0.0;
    for (std::size_t i = 0; i + 1 < sounds.size(); ++i) {
        if (sounds[i].kind != Sound::Kind::note) {
            continue;
        }
        SCOPED_TRACE(::testing::Message() << "note " << i << ", divisor " << sounds[i].divisor);
        const double start = position_of(sounds[i].at);
        const double end = position_of(sounds[i + 1].at);
        const bool after_silence = i == 0 || sounds[i - 1].kind == Sound::Kind::off;
        if (after_silence) {
            // The wave rises from silence at the tone tick itself.
            const std::vector<double> rise = crossings(pcm, start - 5, start + 5, kPeak / 2);
            ASSERT_FALSE(rise.empty());
            EXPECT_NEAR(rise.front(), start, 1.0);
            worst_edge_samples = std::max(worst_edge_samples, std::abs(rise.front() - start));
        }
        if (sounds[i].divisor == 18) {
            // Silent once the old half cycle is over: only the DC blocker's decay is left.
            const double quiet_from = start + 0.001 * kSampleRate;
            // The next note's step starts to shape the samples half a step width early.
            const double quiet_to = end - BandLimitedStep::kHalfWidth;
            EXPECT_TRUE(crossings(pcm, quiet_from, quiet_to).empty());
            for (auto k = static_cast<std::size_t>(quiet_from); k < quiet_to; ++k) {
                ASSERT_LT(std::abs(pcm[k]), kPeak / 40) << "at sample " << k;
            }
            continue;
        }
        // A joined note takes over at the end of the old wave's half cycle (at most 9.4 ms).
        const double settled = after_silence ? start : start + 0.0095 * kSampleRate;
        const double expected_hz = 1193180.0 / sounds[i].divisor;
        const double hz = measured_frequency_hz(pcm, settled, end - 2);
        const double error = std::abs(hz - expected_hz) / expected_hz;
        worst_pitch_error = std::max(worst_pitch_error, error);
        EXPECT_LT(error, 0.001) << hz << " Hz measured, " << expected_hz << " Hz due";
    }

    // Each burst falls silent at the tone tick of its end.
    for (const Sound& sound : sounds) {
        if (sound.kind != Sound::Kind::off) {
            continue;
        }
        const double at = position_of(sound.at);
        // The step's middle, between the level just before it and the rest just after.
        const auto k = static_cast<std::size_t>(at);
        const double middle = (pcm[k - 6] + pcm[k + 6]) / 2.0;
        const std::vector<double> fall = crossings(pcm, at - 5, at + 5, middle);
        ASSERT_EQ(fall.size(), 1u);
        EXPECT_NEAR(fall.front(), at, 1.0);
        worst_edge_samples = std::max(worst_edge_samples, std::abs(fall.front() - at));
    }
    std::printf("worst pitch error %.1f ppm, worst start or stop %.3f samples off\n",
                worst_pitch_error * 1e6, worst_edge_samples);
}

TEST(SpeakerSynth, AJoinKeepsTheWaveContinuousAndChangesPitchAtTheEndOfTheHalfCycle) {
    SpeakerSynth synth(SpeakerModel::raw);
    constexpr MachineTime start = 10 * kToneTickClocks;
    synth.note(start, 2000);
    synth.note(start + 3 * kToneTickClocks, 800);  // 6144 clocks in: the high half 6000..7000
    synth.off(start + 9000);
    const Samples pcm = render_all(synth, start + 20000);
    std::vector<MachineTime> edges;
    for (MachineTime e = 1000; e <= 7000; e += 1000) {
        edges.push_back(start + e);
    }
    for (MachineTime e = 7400; e < 9000; e += 400) {
        edges.push_back(start + e);
    }
    const std::vector<double> found =
        crossings(pcm, position_of(start) + 1, position_of(start + 9000) - 2);
    ASSERT_EQ(found.size(), edges.size());
    for (std::size_t i = 0; i < edges.size(); ++i) {
        EXPECT_NEAR(found[i], position_of(edges[i]), 0.5) << "edge " << i;
    }
}

TEST(SpeakerSynth, PitchesAboveHearingAreSilent) {
    for (const SpeakerModel model : {SpeakerModel::raw, SpeakerModel::small_speaker}) {
        for (const std::uint16_t divisor : {18, 36, 59}) {
            SpeakerSynth synth(model);
            synth.note(2048, divisor);
            synth.off(2048 + 100 * kToneTickClocks);
            for (const std::int16_t sample : render_all(synth, 300 * kToneTickClocks)) {
                ASSERT_EQ(sample, 0) << "divisor " << divisor;
            }
        }
    }
}

TEST(SpeakerSynth, TheSquareWaveHasNoAliases) {
    struct AliasCase {
        std::uint16_t divisor;
        int harmonic;  // an odd harmonic above the sample rate's half that would fold back
    };
    const AliasCase cases[] = {{100, 3}, {100, 5}, {100, 7}, {1852, 75}, {795, 33}};
    for (const AliasCase& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "divisor " << c.divisor << ", harmonic " << c.harmonic);
        SpeakerSynth synth(SpeakerModel::raw);
        synth.note(0, c.divisor);
        Samples pcm = render_all(synth, kTimerHz + 2 * kClockTickClocks);
        pcm.erase(pcm.begin(), pcm.begin() + 4800);  // past the start's DC settling
        pcm.resize(48000);
        const double f0 = 1193180.0 / c.divisor;
        const double harmonic = std::fmod(c.harmonic * f0, kSampleRate);
        const double folded = harmonic < kSampleRate / 2 ? harmonic : kSampleRate - harmonic;
        const double fundamental = level_at(pcm, f0);
        const double alias = level_at(pcm, folded);
        // Left alone, harmonic n would come back at -20 log10(n) dB: -9.5 dB for n = 3.
        EXPECT_LT(decibels(alias / fundamental), -80.0) << "alias at " << folded << " Hz";
    }
}

TEST(SpeakerSynth, TheSmallLoudspeakerModelDampsTheLowsAndTheHighs) {
    struct BandCase {
        double hz;
        double min_db;  // loss against the raw wave
        double max_db;
    };
    const BandCase cases[] = {{1193180.0 / 23863, 9.0, 30.0},  // 50 Hz
                              {1193180.0 / 1193, 0.0, 2.0},    // 1 kHz, in the band
                              {1193180.0 / 199, 4.0, 30.0}};   // 6 kHz
    for (const BandCase& c : cases) {
        SCOPED_TRACE(c.hz);
        const auto divisor = static_cast<std::uint16_t>(std::lround(1193180.0 / c.hz));
        double levels[2] = {};
        for (const SpeakerModel model : {SpeakerModel::raw, SpeakerModel::small_speaker}) {
            SpeakerSynth synth(model);
            synth.note(0, divisor);
            Samples pcm = render_all(synth, kTimerHz);
            pcm.erase(pcm.begin(), pcm.begin() + 9600);
            levels[model == SpeakerModel::raw ? 0 : 1] = level_at(pcm, c.hz);
        }
        const double loss_db = decibels(levels[0] / levels[1]);
        EXPECT_GE(loss_db, c.min_db);
        EXPECT_LE(loss_db, c.max_db);
    }
}

TEST(SpeakerSynth, JoinsAndStopsStayBandLimitedAndTheSoundReturnsToRest) {
    SpeakerSynth synth(SpeakerModel::raw);
    MachineTime t = 0;
    // Joins at every tone tick and stops in every part of a half cycle: a stop or a join that
    // jumped instead of stepping within the band would spread its click up to 24 kHz.
    for (int burst = 0; burst < 40; ++burst) {
        for (int k = 0; k < 6; ++k, t += kToneTickClocks) {
            synth.note(t, static_cast<std::uint16_t>(1852 + 7 * (burst + k)));
        }
        synth.off(t + static_cast<MachineTime>(burst) * 47);
        t += 40 * kToneTickClocks;
    }
    const Samples pcm = render_all(synth, t + kTimerHz / 2);
    // Above the band limit only the rounding to 16 bits is left: white noise of 1/12 LSB^2,
    // which the windowed sum turns into a level of about sqrt(n * 3/8 / 12).
    const double rounding_noise = std::sqrt(static_cast<double>(pcm.size()) * 0.375 / 12.0);
    for (const double hz : {22000.0, 22500.0, 23000.0, 23500.0, 23900.0}) {
        EXPECT_LT(level_at(pcm, hz), 4.0 * rounding_noise) << hz << " Hz";
    }
    EXPECT_LE(std::abs(pcm.back()), 1);
}

TEST(SpeakerSynth, RenderingInPiecesGivesTheSameSamplesAsAllAtOnce) {
    const auto feed = [](SpeakerSynth& synth, MachineTime at, int i) {
        if (i % 7 == 6) {
            synth.off(at);
        } else {
            synth.note(at, static_cast<std::uint16_t>(300 + 97 * i));
        }
    };
    SpeakerSynth whole(SpeakerModel::small_speaker);
    SpeakerSynth pieces(SpeakerModel::small_speaker);
    Samples by_pieces;
    MachineTime at = 1000;
    for (int i = 0; i < 60; ++i, at += 3 * kToneTickClocks + 5) {
        feed(whole, at, i);
        feed(pieces, at, i);
        // Rendered to just after each change, and in small steps before the next.
        for (MachineTime t = at + 1; t < at + 3 * kToneTickClocks; t += 777) {
            pieces.render_until(t, by_pieces);
        }
    }
    pieces.render_until(at + SpeakerSynth::kLookaheadClocks, by_pieces);
    const Samples all_at_once = render_all(whole, at);
    EXPECT_EQ(by_pieces, all_at_once);
    EXPECT_GT(pieces.samples_rendered(), SpeakerSynth::sample_index(at));
}

}  // namespace
}  // namespace quinzelot
