#include <benchmark/benchmark.h>

#include <vector>

#include "bench/second_of_sound.h"
#include "platform/host/speaker_synth.h"
#include "services/tone_output.h"

namespace quinzelot {
namespace {

enum class Sound { shot, steady };

// One second of sound as the game makes it, fed and rendered a millisecond at a time as a
// window does. Reports the share of one core that keeps up with it in real time.
void BM_SynthesisPerSecondOfSound(benchmark::State& state) {
    const auto model = static_cast<SpeakerModel>(state.range(0));
    const auto sound = static_cast<Sound>(state.range(1));
    SpeakerSynth synth(model);
    std::vector<std::int16_t> out;
    out.reserve(SpeakerSynth::kSampleRateHz * 2);
    MachineTime t = 0;
    int shot_row = 198;
    for (auto _ : state) {
        out.clear();
        render_one_second(synth, t, out, [&](MachineTime tick) {
            if (sound == Sound::shot) {
                synth.note(tick, next_shot_note(shot_row));  // a one-tick note per tone tick
            } else if (tick == kToneTickClocks) {
                synth.note(tick, 795);  // 1500 Hz, held
            }
        });
        benchmark::DoNotOptimize(out.data());
    }
    report_core_percent(state);
}
BENCHMARK(BM_SynthesisPerSecondOfSound)
    ->ArgNames({"raw", "steady"})
    ->Args({static_cast<int>(SpeakerModel::small_speaker), static_cast<int>(Sound::shot)})
    ->Args({static_cast<int>(SpeakerModel::raw), static_cast<int>(Sound::shot)})
    ->Args({static_cast<int>(SpeakerModel::small_speaker), static_cast<int>(Sound::steady)})
    ->Args({static_cast<int>(SpeakerModel::raw), static_cast<int>(Sound::steady)})
    ->Unit(benchmark::kMicrosecond);

// play_tone as a shot calls it: each call waits one tone tick of machine time, so this also
// runs the tick process once per call.
void BM_PlayToneShotStep(benchmark::State& state) {
    Platform platform;
    Machine machine(platform);
    ToneOutput tones(machine);
    std::int16_t row = 198;
    for (auto _ : state) {
        tones.play_tone(static_cast<std::int16_t>(3 * row + 50), 0.03f);
        row = row == 1 ? 198 : static_cast<std::int16_t>(row - 1);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlayToneShotStep);

// play_tone with a duration too short to sound: the checks and the arithmetic alone.
void BM_PlayToneChecksOnly(benchmark::State& state) {
    Platform platform;
    Machine machine(platform);
    ToneOutput tones(machine);
    for (auto _ : state) {
        tones.play_tone(440, 0.02f);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlayToneChecksOnly);

}  // namespace
}  // namespace quinzelot
