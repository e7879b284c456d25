#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <thread>

#include "platform/host/sound_mixer.h"
#include "platform/sdl/audio_feed.h"
#include "platform/sdl/audio_output.h"
#include "platform/sdl/audio_pull.h"
#include "support/shot_sounds.h"

namespace quinzelot {
namespace {

using testing::FakePlatform;
using Sound = FakePlatform::Sound;
using Samples = std::vector<std::int16_t>;

constexpr std::size_t kTakeSamples = 240;
constexpr std::size_t kTargetFill = kTakeSamples / 2 + 320;
constexpr MachineTime kNever = std::numeric_limits<MachineTime>::max();

void give(AudioFeed& feed, const Sound& sound) {
    if (sound.kind == Sound::Kind::note) {
        feed.note(sound.at, sound.divisor);
    } else if (sound.kind == Sound::Kind::off) {
        feed.off(sound.at);
    } else {
        feed.bell(sound.at);
    }
}

// The steady clock's nanoseconds at machine time `t`: the fake device's clock runs with it.
std::int64_t nanoseconds_at(double t) {
    return static_cast<std::int64_t>(t * 1e9 / static_cast<double>(kTimerHz));
}

// How the fake device is closed in long rests and opened again, as the device's keeper does it.
struct Closing {
    // The rest after which the device closes: by default never.
    std::chrono::nanoseconds rest_before_close = std::chrono::hours(1);
    // From the demand to open to the device's first take.
    MachineTime open_clocks = 0;
    bool opens_again = true;
};

struct DeviceRun {
    Samples played;
    AudioFeedFigures feed;
    std::uint64_t underruns = 0;
    std::uint64_t closes = 0;
    std::uint64_t reopens = 0;
    // The machine time each take was due at, one per kTakeSamples of `played`.
    std::vector<double> take_times;
    // The ring's fill as each take found it while the feed was awake, from the third second on.
    std::size_t fewest_before_take = SIZE_MAX;
    std::size_t most_before_take = 0;
};

// The window's sound path without SDL: the game thread feeds the ring at uneven steps of machine
// time (which runs with the wall clock) while a device whose clock runs `drift` fast takes
// kTakeSamples at a time on its own schedule, until `device_gone_at`, when it takes no more. The
// device is closed and opened again as `closing` says.
DeviceRun run_device(const std::vector<Sound>& sounds, MachineTime end, double drift,
                     Muting muting = Muting::audible, MachineTime device_gone_at = kNever,
                     const Closing& closing = {}) {
    SampleRing ring(8192);
    PullCounters counters;
    AudioDeviceDemand demand(0, closing.rest_before_close);
    AudioFeed feed(ring, counters, demand, kTakeSamples, kTargetFill, SpeakerModel::small_speaker);
    DeviceRun run;
    bool open = true;
    // When the device, asked to open, takes for the first time.
    MachineTime opens_at = kNever;
    Samples take(kTakeSamples);
    const double take_clocks = static_cast<double>(kTakeSamples) * static_cast<double>(kTimerHz) /
                               SpeakerSynth::kSampleRateHz / (1.0 + drift);
    // A device takes its first samples as it starts.
    double next_take = 0.0;
    std::size_t next_sound = 0;
    std::uint32_t step_seed = 1;
    std::uint32_t take_seed = 7;
    for (MachineTime now = 0; now < end;) {
        // Steps from a tenth of a tone tick up to the longest a waiting game sleeps.
        step_seed = step_seed * 1664525u + 1013904223u;
        now += 200 + step_seed % AudioFeed::kFeedIntervalClocks;
        if (opens_at <= now) {
            demand.opened(counters.takes);
            open = true;
            next_take = static_cast<double>(opens_at);
            opens_at = kNever;
        }
        for (; open && next_take <= static_cast<double>(std::min(now, device_gone_at));
             next_take += take_clocks) {
            // The takes come up to a millisecond late, as a desktop's audio server may make them.
            take_seed = take_seed * 1664525u + 1013904223u;
            const double lateness = static_cast<double>(take_seed >> 8 & 1023) / 1024.0 *
                                    static_cast<double>(kTimerHz) / 1000.0;
            if (next_take > 2.0 * static_cast<double>(kTimerHz) && !counters.feed_resting) {
                run.fewest_before_take = std::min(run.fewest_before_take, ring.size());
                run.most_before_take = std::max(run.most_before_take, ring.size());
            }
            pull_samples(ring, take, counters, nanoseconds_at(next_take + lateness));
            run.played.insert(run.played.end(), take.begin(), take.end());
            run.take_times.push_back(next_take);
        }
        switch (demand.next_action(nanoseconds_at(static_cast<double>(now)))) {
            case AudioDeviceDemand::Action::close:
                open = false;
                ++run.closes;
                demand.closed();
                break;
            case AudioDeviceDemand::Action::open:
                if (closing.opens_again) {
                    ++run.reopens;
                    opens_at = now + closing.open_clocks;
                } else {
                    demand.lost();
                }
                break;
            default:
                break;
        }
        for (; next_sound < sounds.size() && sounds[next_sound].at <= now; ++next_sound) {
            give(feed, sounds[next_sound]);
        }
        feed.feed(now, muting, nanoseconds_at(static_cast<double>(now)));
    }
    run.feed = feed.figures();
    run.underruns = counters.underruns.load();
    return run;
}

// All the synthesiser makes of `sounds` up to `end`, straight from the mixer.
Samples direct_samples(const std::vector<Sound>& sounds, MachineTime end) {
    SoundMixer mixer(SpeakerModel::small_speaker);
    for (const Sound& sound : sounds) {
        sound.kind == Sound::Kind::note ? mixer.note(sound.at, sound.divisor) : mixer.off(sound.at);
    }
    Samples direct;
    mixer.render_until(end, direct);
    return direct;
}

// The sound without the samples at or next to 0: those of silence, which the feed may stretch.
Samples without_silence(Samples samples) {
    std::erase_if(samples, [](std::int16_t s) { return std::abs(s) <= 2; });
    return samples;
}

// A take finds the target plus the half take that has come in since the last one, give or take
// the tolerance, one uneven step of the feed and what a device drifting by `drift` holds off.
void expect_fill_held(const DeviceRun& run, double drift) {
    const double drift_allowance = std::abs(drift) *
                                   AudioFeed::kSamplesBetweenAdjustmentsAtTolerance *
                                   AudioFeed::kToleranceSamples;
    const double slack = static_cast<double>(AudioFeed::kToleranceSamples) + 2.0 * 80.0 +
                         kTakeSamples / 2.0 + drift_allowance;
    const double middle = kTargetFill + kTakeSamples / 2.0;
    EXPECT_GT(static_cast<double>(run.fewest_before_take), middle - slack);
    EXPECT_LT(static_cast<double>(run.most_before_take), middle + slack);
}

TEST(WindowSound, ContinuousShotsNeverRunTheRingDryAndKeepTheLatencySteadyUnderDrift) {
    MachineTime end = 0;
    const std::vector<Sound> sounds = testing::shot_sounds(30.0, 3, end);
    // Real devices drift by a few parts in 10^5; a device that times itself by sleeping, by
    // percents.
    for (const double drift : {0.0, 1e-4, -1e-4, 0.02, -0.02}) {
        SCOPED_TRACE(::testing::Message() << "drift " << drift);
        const DeviceRun run = run_device(sounds, end, drift);
        std::printf(
            "drift %+.4f: fill before a take %zu..%zu, latency mean %.1f max %llu samples, "
            "%llu repeated, %llu dropped in sound\n",
            drift, run.fewest_before_take, run.most_before_take, run.feed.latency_mean_samples,
            static_cast<unsigned long long>(run.feed.latency_max_samples),
            static_cast<unsigned long long>(run.feed.sound_samples_repeated),
            static_cast<unsigned long long>(run.feed.sound_samples_dropped));
        EXPECT_EQ(run.underruns, 0u);
        EXPECT_EQ(run.feed.samples_lost, 0u);
        expect_fill_held(run, drift);
        // The wave is touched no more often than the drift needs: the noise of the device's
        // uneven takes is no reason to.
        const double needed = std::abs(drift) * static_cast<double>(run.played.size());
        EXPECT_LE(
            static_cast<double>(run.feed.sound_samples_repeated + run.feed.sound_samples_dropped),
            needed * 1.05 + 2.0 * AudioFeed::kToleranceSamples);
    }
}

TEST(WindowSound, BetweenBurstsOnlyTheSilenceStretchesAndTheSoundArrivesIntact) {
    // Shots with a pause after each, as a player fires them one by one; the sound's tail has
    // decayed to silence before the next.
    FakePlatform platform;
    platform.wait_forever();
    Machine machine(platform);
    ToneOutput tones(machine);
    for (int shot = 0; shot < 20; ++shot) {
        for (std::int16_t row = 198; row >= 1; --row) {
            tones.play_tone(static_cast<std::int16_t>(3 * row + 50), 0.03f);
        }
        machine.wait_until([&] { return !tones.tone_timer_active(); });
        machine.spend(kTimerHz * 6 / 10);
    }
    const MachineTime end = machine.now();
    const Samples direct = direct_samples(platform.sounds, end);

    for (const double drift : {3e-4, -3e-4}) {
        SCOPED_TRACE(::testing::Message() << "drift " << drift);
        const DeviceRun run = run_device(platform.sounds, end + kTimerHz, drift);
        EXPECT_EQ(run.underruns, 0u);
        EXPECT_EQ(run.feed.sound_samples_repeated + run.feed.sound_samples_dropped, 0u);
        EXPECT_GT(run.feed.silent_samples_added + run.feed.silent_samples_dropped, 0u);
        EXPECT_EQ(without_silence(run.played), without_silence(direct));
    }
}

// Single shots `pause_seconds` apart, the first after a pause too, and the same after the last:
// long enough for the sound to die away to nothing.
struct SpacedShots {
    std::vector<Sound> sounds;
    MachineTime end = 0;
    // All the synthesiser makes of them, straight from the mixer.
    Samples direct;
};

SpacedShots spaced_shots(int shots, MachineTime pause_seconds) {
    FakePlatform platform;
    platform.wait_forever();
    Machine machine(platform);
    ToneOutput tones(machine);
    for (int shot = 0; shot < shots; ++shot) {
        machine.spend(pause_seconds * kTimerHz);
        for (std::int16_t row = 198; row >= 1; --row) {
            tones.play_tone(static_cast<std::int16_t>(3 * row + 50), 0.03f);
        }
        machine.wait_until([&] { return !tones.tone_timer_active(); });
    }
    const MachineTime end = machine.now() + pause_seconds * kTimerHz;
    return {platform.sounds, end, direct_samples(platform.sounds, end)};
}

TEST(WindowSound, InLongSilencesTheFeedRestsAndComesBackWhereItWouldHaveStood) {
    constexpr int kShots = 6;
    const SpacedShots shots = spaced_shots(kShots, 3);
    const MachineTime end = shots.end;
    const Samples& direct = shots.direct;

    for (const double drift : {0.0, 3e-4, -3e-4, 0.02, -0.02}) {
        SCOPED_TRACE(::testing::Message() << "drift " << drift);
        const DeviceRun run = run_device(shots.sounds, end, drift);
        EXPECT_EQ(run.underruns, 0u);
        // Once before the first shot and once in each pause.
        EXPECT_EQ(run.feed.rests_ended, static_cast<std::uint64_t>(kShots));
        // A rest renders nothing: each of the pauses costs at most the two seconds the sound
        // takes to die away to exactly 0.
        EXPECT_LT(run.feed.samples_rendered, run.played.size() - kShots * 48000u);
        expect_fill_held(run, drift);
        const std::uint64_t touched =
            run.feed.sound_samples_repeated + run.feed.sound_samples_dropped;
        if (std::abs(drift) < 1e-3) {
            // Each shot comes back at the latency it would have had: no sample of it is touched.
            EXPECT_EQ(touched, 0u);
            EXPECT_EQ(without_silence(run.played), without_silence(direct));
        } else {
            const double in_sound = static_cast<double>(without_silence(direct).size());
            EXPECT_LE(static_cast<double>(touched),
                      std::abs(drift) * in_sound * 1.05 + 2.0 * AudioFeed::kToleranceSamples);
        }
    }
}

// When the device played the first sound after each pause of at least a second, in milliseconds
// after that sound's machine time.
std::vector<double> latencies_after_pauses_ms(const DeviceRun& run,
                                              const std::vector<Sound>& sounds) {
    std::vector<double> onsets;
    std::size_t quiet_run = SIZE_MAX;
    for (std::size_t k = 0; k < run.played.size(); ++k) {
        if (std::abs(run.played[k]) <= 2) {
            quiet_run = quiet_run == SIZE_MAX ? SIZE_MAX : quiet_run + 1;
            continue;
        }
        if (quiet_run >= SpeakerSynth::kSampleRateHz) {
            onsets.push_back(run.take_times[k / kTakeSamples] +
                             static_cast<double>(k % kTakeSamples) * kTimerHz /
                                 SpeakerSynth::kSampleRateHz);
        }
        quiet_run = 0;
    }
    std::vector<double> latencies;
    MachineTime last_sound = 0;
    for (const Sound& sound : sounds) {
        if (sound.kind == Sound::Kind::note &&
            (latencies.empty() || sound.at - last_sound >= kTimerHz) &&
            latencies.size() < onsets.size()) {
            const double onset = onsets[latencies.size()];
            latencies.push_back((onset - static_cast<double>(sound.at)) * 1000.0 / kTimerHz);
        }
        last_sound = sound.at;
    }
    return latencies;
}

TEST(WindowSound, ALongRestClosesTheDeviceAndTheNextShotReachesItUnchanged) {
    // Shots five seconds apart: their sound dies away within two, and the device closes a
    // second later, before each shot and after the last.
    constexpr int kShots = 4;
    const SpacedShots shots = spaced_shots(kShots, 5);
    const DeviceRun kept = run_device(shots.sounds, shots.end, 0.0);
    const std::vector<double> kept_latencies = latencies_after_pauses_ms(kept, shots.sounds);
    ASSERT_EQ(kept_latencies.size(), static_cast<std::size_t>(kShots));
    // Where the note's sound waits in the feed no longer than the silence the feed puts ahead
    // of a note after a rest, the reopening is hidden (the dummy driver's first take comes 0.1
    // ms after the demand, a sound server's a few ms); beyond it, the shot comes late by the
    // difference, and still unchanged. It waits from the note to the feed's first step after
    // the device's first take, and this game steps up to 4 ms at a time, as a waiting one does.
    const double silence_ahead_ms = (static_cast<double>(kTargetFill) - kTakeSamples / 2.0) *
                                    1000.0 / SpeakerSynth::kSampleRateHz;
    const double longest_step_ms = 1000.0 * AudioFeed::kFeedIntervalClocks / kTimerHz;
    for (const double open_ms : {0.1, 3.0, 40.0}) {
        for (const double drift : {0.0, 3e-4, -3e-4}) {
            SCOPED_TRACE(::testing::Message() << "open " << open_ms << " ms, drift " << drift);
            const Closing closing{std::chrono::seconds(1),
                                  static_cast<MachineTime>(open_ms * kTimerHz / 1000.0)};
            const DeviceRun run =
                run_device(shots.sounds, shots.end, drift, Muting::audible, kNever, closing);
            EXPECT_EQ(run.closes, static_cast<std::uint64_t>(kShots + 1));
            EXPECT_EQ(run.reopens, static_cast<std::uint64_t>(kShots));
            EXPECT_EQ(run.feed.device_waits, static_cast<std::uint64_t>(kShots));
            EXPECT_EQ(run.underruns, 0u);
            EXPECT_EQ(run.feed.samples_lost, 0u);
            EXPECT_EQ(run.feed.sound_samples_repeated + run.feed.sound_samples_dropped, 0u);
            EXPECT_EQ(without_silence(run.played), without_silence(shots.direct));
            // The device took nothing while closed: more than two seconds of each pause.
            EXPECT_LT(run.played.size(),
                      kept.played.size() - (kShots + 1) * 2u * SpeakerSynth::kSampleRateHz);
            const std::vector<double> latencies = latencies_after_pauses_ms(run, shots.sounds);
            ASSERT_EQ(latencies.size(), kept_latencies.size());
            const double least_late_ms = std::max(0.0, open_ms - silence_ahead_ms);
            const double most_late_ms =
                std::max(0.0, open_ms + 2.0 * longest_step_ms - silence_ahead_ms);
            const double said_late_ms =
                static_cast<double>(run.feed.late_after_device_wait_samples_max) * 1000.0 /
                SpeakerSynth::kSampleRateHz;
            EXPECT_GE(said_late_ms, least_late_ms - 0.1);
            EXPECT_LE(said_late_ms, most_late_ms + 0.1);
            for (std::size_t shot = 0; shot < latencies.size(); ++shot) {
                SCOPED_TRACE(::testing::Message() << "shot " << shot);
                // Give or take the device's uneven takes, up to 1 ms late.
                EXPECT_GE(latencies[shot], kept_latencies[shot] + least_late_ms - 1.5);
                EXPECT_LE(latencies[shot], kept_latencies[shot] + most_late_ms + 1.5);
            }
        }
    }
}

TEST(WindowSound, ADeviceThatCannotBeOpenedAgainLeavesTheGameSilentWithoutBlockOrGrowth) {
    const SpacedShots shots = spaced_shots(3, 5);
    const DeviceRun kept = run_device(shots.sounds, shots.end, 0.0);
    const DeviceRun run = run_device(shots.sounds, shots.end, 0.0, Muting::audible, kNever,
                                     {std::chrono::seconds(1), 0, false});
    EXPECT_EQ(run.closes, 1u);
    EXPECT_EQ(run.reopens, 0u);
    // Nothing was played but the first second's silence; the feed rendered as before and
    // dropped what found the ring full.
    EXPECT_TRUE(std::ranges::all_of(run.played, [](std::int16_t s) { return s == 0; }));
    EXPECT_EQ(run.feed.samples_rendered, kept.feed.samples_rendered);
    EXPECT_GT(run.feed.samples_lost, 0u);
}

// Whether one of this process's threads is SDL's audio thread of a playing device.
bool sdl_audio_thread_runs() {
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        if (std::getline(comm, name) && name.starts_with("SDLAudioP")) {
            return true;
        }
    }
    return false;
}

// Whether `holds` comes true within ten seconds, however busy the machine.
bool comes_true(const std::function<bool()>& holds) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!holds()) {
        if (std::chrono::steady_clock::now() > give_up) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

TEST(WindowSound, ThroughSdlsDummyDriverARestStopsTheAudioThreadAndTheNextNoteStartsItAgain) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::unique_ptr<AudioOutput> output =
        AudioOutput::open({}, std::chrono::milliseconds(50));
    ASSERT_TRUE(output);
    AudioFeed feed(output->ring(), output->counters(), output->demand(), output->buffer_samples(),
                   output->target_fill_samples(), SpeakerModel::small_speaker);
    output->start();
    ASSERT_TRUE(comes_true([&] { return output->figures().takes > 0; }));
    // Nothing has sounded since the start: the device closes, and SDL's thread ends with it.
    ASSERT_TRUE(comes_true([&] { return !sdl_audio_thread_runs(); }));
    const std::uint64_t takes = output->figures().takes;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(output->figures().takes, takes);
    EXPECT_EQ(output->figures().reopens, 0u);

    // The game's clock: machine time 0 is now.
    const auto started = std::chrono::steady_clock::now();
    const auto machine_now = [&] {
        const std::chrono::duration<double> since = std::chrono::steady_clock::now() - started;
        return static_cast<MachineTime>(since.count() * static_cast<double>(kTimerHz));
    };
    feed.note(0, 1491);
    EXPECT_FALSE(feed.resting());
    // The feed holds the note until the device, open again, has taken; then it pushes.
    EXPECT_TRUE(comes_true([&] {
        feed.feed(machine_now(), Muting::audible, steady_clock_ns());
        return output->ring().size() > 0;
    }));
    EXPECT_GT(output->figures().takes, takes);
    EXPECT_TRUE(sdl_audio_thread_runs());
    EXPECT_EQ(output->figures().reopens, 1u);
    output->stop();
}

TEST(WindowSound, ADeviceThatStopsTakingLeavesTheGameFeedingWithoutBlockOrGrowth) {
    MachineTime end = 0;
    const std::vector<Sound> sounds = testing::shot_sounds(6.0, 2, end);
    const MachineTime gone_at = 2 * kTimerHz;
    const DeviceRun run = run_device(sounds, end, 0.0, Muting::audible, gone_at);
    const DeviceRun whole = run_device(sounds, end, 0.0);
    // Rendering goes on at its pace; what has nowhere to go is dropped, most of it as lost when
    // the push finds the ring full, the rest by the feed holding the fill it sees.
    EXPECT_EQ(run.feed.samples_rendered, whole.feed.samples_rendered);
    EXPECT_EQ(whole.feed.samples_lost, 0u);
    const double rendered_after =
        static_cast<double>(end - gone_at) / kTimerHz * SpeakerSynth::kSampleRateHz;
    EXPECT_GT(static_cast<double>(run.feed.samples_lost), 0.8 * rendered_after);
    EXPECT_LT(static_cast<double>(run.feed.samples_lost), rendered_after + 1.0);
}

TEST(WindowSound, MutedTheRingIsFedWithSilence) {
    MachineTime end = 0;
    const std::vector<Sound> sounds = testing::shot_sounds(3.0, 2, end);
    const DeviceRun run = run_device(sounds, end, 0.0, Muting::muted);
    EXPECT_EQ(run.underruns, 0u);
    EXPECT_GT(run.played.size(), 3u * SpeakerSynth::kSampleRateHz - kTargetFill - kTakeSamples);
    EXPECT_TRUE(std::ranges::all_of(run.played, [](std::int16_t s) { return s == 0; }));
    const DeviceRun audible = run_device(sounds, end, 0.0);
    EXPECT_FALSE(std::ranges::all_of(audible.played, [](std::int16_t s) { return s == 0; }));
}

TEST(WindowSound, ATakeOfAnEmptyRingIsSilenceAndAnUnderrunOnlyWhileTheFeedIsAwake) {
    SampleRing ring(64);
    PullCounters counters;
    Samples out(8, 7);
    pull_samples(ring, out, counters, 1000);  // the feed rests until the first sound
    EXPECT_EQ(out, Samples(8, 0));
    EXPECT_EQ(counters.underruns.load(), 0u);
    EXPECT_EQ(counters.last_take_ns.load(), 1000);

    counters.feed_resting = false;
    const Samples some = {1, 2, 3, 4, 5};
    ring.push(some);
    pull_samples(ring, out, counters, 2000);
    EXPECT_EQ(out, (Samples{1, 2, 3, 4, 5, 0, 0, 0}));
    EXPECT_EQ(counters.underruns.load(), 1u);
    EXPECT_EQ(counters.samples_missing.load(), 3u);

    counters.feed_resting = true;
    pull_samples(ring, out, counters, 3000);
    EXPECT_EQ(counters.underruns.load(), 1u);
    EXPECT_EQ(counters.takes.load(), 3u);
    EXPECT_EQ(counters.last_take_ns.load(), 3000);
}

}  // namespace
}  // namespace quinzelot
