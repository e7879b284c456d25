// The window's sound through a real SDL audio device (SDL's dummy driver unless SDL_AUDIODRIVER
// says otherwise; "disk" also writes what the device played to SDL_DISKAUDIOFILE): shot after
// shot as a held button fires them, for QUINZELOT_AUDIO_SECONDS of wall time (default 10), and
// the synthesis cost of the mixer that both hosts render through.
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

void BM_WindowAudioContinuousShots(benchmark::State& state) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    for (auto _ : state) {
        const std::unique_ptr<AudioOutput> audio = AudioOutput::open();
        if (!audio) {
            state.SkipWithError("no audio device");
            return;
        }
        InputQueue input;
        SharedFrame frames;
        WindowPlatform platform(input, frames, kTimerHz / 60);
        platform.attach_audio(*audio);
        audio->start();
        const auto started = std::chrono::steady_clock::now();
        Machine machine(platform);
        ToneOutput tones(machine);
        fire_shots(machine, tones,
                   static_cast<MachineTime>(run_seconds() * static_cast<double>(kTimerHz)));
        audio->stop();
        const std::chrono::duration<double> ran = std::chrono::steady_clock::now() - started;
        const AudioFeedFigures feed = *platform.audio_figures();
        const AudioDeviceFigures device = audio->figures();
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
    }
}
BENCHMARK(BM_WindowAudioContinuousShots)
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
