// The window's sound through a real SDL audio device (SDL's dummy driver unless SDL_AUDIODRIVER
// says otherwise; "disk" also writes what the device played to SDL_DISKAUDIOFILE): shot after
// shot as a held button fires them, for QUINZELOT_AUDIO_SECONDS of wall time (default 10), and
// the synthesis cost of the mixer that both hosts render through.
#include <benchmark/benchmark.h>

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
    state.SetLabel("latency: a note's machine time -> the device plays it");
    for (auto _ : state) {
        const std::unique_ptr<AudioOutput> audio = AudioOutput::open();
        if (!audio) {
            state.SkipWithError("no audio device");
            return;
        }
        InputQueue input;
        SharedFrame frames;
        WindowPlatform platform(input, frames, kTimerHz / 60);
        platform.attach_audio(audio->ring(), audio->target_fill_samples());
        audio->start();
        Machine machine(platform);
        ToneOutput tones(machine);
        fire_shots(machine, tones,
                   static_cast<MachineTime>(run_seconds() * static_cast<double>(kTimerHz)));
        audio->stop();
        const AudioFeedFigures feed = *platform.audio_figures();
        const AudioDeviceFigures device = audio->figures();
        // Taken from the ring at the latest after the feed's figure; heard within two of the
        // device's buffers after that.
        const double buffer_ms = 2.0 * device.buffer_samples / 48.0;
        state.counters["seconds"] = run_seconds();
        state.counters["underruns"] = static_cast<double>(device.underruns);
        state.counters["latency_mean_ms"] = feed.latency_mean_samples / 48.0 + buffer_ms;
        state.counters["latency_max_ms"] =
            static_cast<double>(feed.latency_max_samples) / 48.0 + buffer_ms;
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
