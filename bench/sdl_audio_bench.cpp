// The window's sound through a real SDL audio device (SDL's dummy driver unless SDL_AUDIODRIVER
// says otherwise; "disk" also writes what the device played to SDL_DISKAUDIOFILE): shot after
// shot as a held button fires them, for QUINZELOT_AUDIO_SECONDS of wall time (default 10); single
// notes after rests long enough for the device to close; and the synthesis cost of the mixer that
// both hosts render through.
//
// The latency is from a sample's machine time to the moment the device plays it: the
// synthesiser's lookahead, the game thread's lateness and the ring ahead of the sample (the
// feed's figures), and the device's buffers behind the ring, as SDL reports their size: SDL
// fills one buffer while the device plays the one before, so a push finds between one and two
// buffers in the device, one and a half on average. What a driver keeps beyond SDL's buffers is
// not known to SDL and not counted. The dummy driver plays nothing: it times its takes by
// sleeping, so its clock runs slow, and the feed drops samples to keep up with it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

#include "bench/second_of_sound.h"
#include "platform/host/sound_mixer.h"
#include "platform/sdl/audio_output.h"
#include "platform/sdl/window_platform.h"
#include "services/tone_output.h"

namespace quinzelot {
namespace {

double run_seconds() {
    const char* text = std::getenv("QUINZELOT_AUDIO_SECONDS");
    return text == nullptr ? 10.0 : std::max(1.0, std::atof(text));
}

// Shot after shot, every third ending on a hit with its two 19-tick notes, as the play loop
// fires them while the button is held.
void fire_shots(Machine& machine, ToneOutput& tones, MachineTime until) {
    for (int shot = 1; machine.now() < until; ++shot) {
        const bool hits = shot % 3 == 0;
        for (std::int16_t row = 198; row >= (hits ? 150 : 1); --row) {
            machine.spend(clocks_from_microseconds(40));
            tones.play_tone(static_cast<std::int16_t>(3 * row + 50), 0.03f);
        }
        if (hits) {
            tones.play_tone(350, 0.6f);
            tones.play_tone(700, 0.6f);
        }
    }
    tones.stop_tones();
}

struct SoundFigures {
    AudioFeedFigures feed;
    AudioDeviceFigures device;
};

// Runs `play` on the platform of a window whose sound goes to the default device (SDL's dummy
// driver unless SDL_AUDIODRIVER says otherwise), closed after `rest_before_close` of rest: the
// figures of the feed and the device, none without a device.
std::optional<SoundFigures> play_to_device(
    std::chrono::nanoseconds rest_before_close,
    const std::function<void(Machine&, ToneOutput&, const AudioOutput&)>& play) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const std::unique_ptr<AudioOutput> audio = AudioOutput::open({}, rest_before_close);
    if (!audio) {
        return std::nullopt;
    }
    InputQueue input;
    SharedFrame frames;
    WindowPlatform platform(input, frames, kTimerHz / 60);
    platform.attach_audio(*audio);
    audio->start();
    Machine machine(platform);
    ToneOutput tones(machine);
    play(machine, tones, *audio);
    audio->stop();
    return SoundFigures{*platform.audio_figures(), audio->figures()};
}

void BM_WindowAudioContinuousShots(benchmark::State& state) {
    for (auto _ : state) {
        std::chrono::duration<double> ran{};
        const std::optional<SoundFigures> figures = play_to_device(
            AudioDeviceDemand::kRestBeforeClose,
            [&ran](Machine& machine, ToneOutput& tones, const AudioOutput&) {
                const auto started = std::chrono::steady_clock::now();
                fire_shots(machine, tones,
                           static_cast<MachineTime>(run_seconds() * static_cast<double>(kTimerHz)));
                ran = std::chrono::steady_clock::now() - started;
            });
        if (!figures) {
            state.SkipWithError("no audio device");
            return;
        }
        const AudioFeedFigures& feed = figures->feed;
        const AudioDeviceFigures& device = figures->device;
        const double buffer = device.buffer_samples;
        const double clock_rate = static_cast<double>(device.takes) * buffer /
                                  (ran.count() * SpeakerSynth::kSampleRateHz);
        state.SetLabel("latency: a note's machine time -> the device plays it; " + device.driver +
                       " driver" +
                       (device.driver == "dummy" ? " (a slow clock: its own sleeps)" : ""));
        state.counters["seconds"] = run_seconds();
        state.counters["underruns"] = static_cast<double>(device.underruns);
        state.counters["device_buffer_samples"] = buffer;
        // Its takes' rate against 48 kHz: below 1 the device's clock runs slow.
        state.counters["device_clock"] = clock_rate;
        state.counters["latency_mean_ms"] = (feed.latency_mean_samples + 1.5 * buffer) / 48.0;
        state.counters["latency_max_ms"] =
            (static_cast<double>(feed.latency_max_samples) + 2.0 * buffer) / 48.0;
        state.counters["repeated"] = static_cast<double>(feed.sound_samples_repeated);
        state.counters["dropped"] = static_cast<double>(feed.sound_samples_dropped);
        state.counters["lost"] = static_cast<double>(feed.samples_lost);
        state.counters["takes"] = static_cast<double>(device.takes);
        state.counters["closes"] = static_cast<double>(device.closes);
    }
}
BENCHMARK(BM_WindowAudioContinuousShots)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

int reopen_count() {
    const char* text = std::getenv("QUINZELOT_AUDIO_REOPENS");
    return text == nullptr ? 5 : std::max(1, std::atoi(text));
}

// A short note after each rest that closed the device (a rest of 100 ms here, not the window's
// second), QUINZELOT_AUDIO_REOPENS times (default 5): how long the note waited for the device
// to open again and take (from the feed's first step with the note to its push after that take),
// and how much later than with the device open it reached the ring (the wait beyond the
// silence put ahead of a note after any rest).
void BM_WindowAudioNoteAfterDeviceClosed(benchmark::State& state) {
    for (auto _ : state) {
        const std::optional<SoundFigures> figures = play_to_device(
            std::chrono::milliseconds(100),
            [](Machine& machine, ToneOutput& tones, const AudioOutput& audio) {
                for (std::uint64_t closes = 1; closes <= static_cast<std::uint64_t>(reopen_count());
                     ++closes) {
                    // The sound dies away to nothing within two seconds; the device closes 100
                    // ms later.
                    const MachineTime give_up = machine.now() + 10 * kTimerHz;
                    while (audio.figures().closes < closes && machine.now() < give_up) {
                        machine.spend(kTimerHz / 100);
                    }
                    tones.play_tone(350, 0.6f);
                    machine.wait_until([&] { return !tones.tone_timer_active(); });
                }
                machine.spend(kTimerHz / 10);
            });
        if (!figures) {
            state.SkipWithError("no audio device");
            return;
        }
        const AudioFeedFigures& feed = figures->feed;
        const AudioDeviceFigures& device = figures->device;
        state.SetLabel("a note -> the device opened again takes; " + device.driver + " driver");
        const double waits = static_cast<double>(std::max<std::uint64_t>(1, feed.device_waits));
        state.counters["reopens"] = static_cast<double>(device.reopens);
        state.counters["waits"] = static_cast<double>(feed.device_waits);
        state.counters["wait_mean_ms"] =
            static_cast<double>(feed.device_wait_ns_total) / waits / 1e6;
        state.counters["wait_max_ms"] = static_cast<double>(feed.device_wait_ns_max) / 1e6;
        state.counters["late_max_ms"] =
            static_cast<double>(feed.late_after_device_wait_samples_max) / 48.0;
        state.counters["underruns"] = static_cast<double>(device.underruns);
    }
}
BENCHMARK(BM_WindowAudioNoteAfterDeviceClosed)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// One second of shots through the mixer (the loudspeaker and the bell's voice), rendered a
// millisecond at a time as the window does: the share of one core it takes.
void BM_MixerPerSecondOfShots(benchmark::State& state) {
    SoundMixer mixer(SpeakerModel::small_speaker);
    std::vector<std::int16_t> out;
    out.reserve(SpeakerSynth::kSampleRateHz * 2);
    MachineTime t = 0;
    int row = 198;
    for (auto _ : state) {
        out.clear();
        render_one_second(mixer, t, out,
                          [&](MachineTime tick) { mixer.note(tick, next_shot_note(row)); });
        benchmark::DoNotOptimize(out.data());
    }
    report_core_percent(state);
}
BENCHMARK(BM_MixerPerSecondOfShots)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quinzelot
