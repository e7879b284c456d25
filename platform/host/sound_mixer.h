#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/host/speaker_synth.h"
#include "platform/seam/machine_time.h"

namespace quinzelot {

// What the player hears: the loudspeaker's notes, with the console bell mixed in as a second
// voice of the same synthesiser (a beep of kBellDivisor for kBellClocks), so that a bell never
// cuts into a note and a note never cuts a bell short. Both hosts render through it: the
// headless WAV and the window's audio device.
class SoundMixer {
  public:
    // 1193180 / 1491 = 800.3 Hz: a plain beep in the middle of the small loudspeaker's band.
    static constexpr std::uint16_t kBellDivisor = 1491;
    // About 100 ms: long enough to notice, short enough not to mask the next key's beep.
    static constexpr MachineTime kBellClocks = kTimerHz / 10;
    static constexpr MachineTime kLookaheadClocks = SpeakerSynth::kLookaheadClocks;

    explicit SoundMixer(SpeakerModel model);

    // The loudspeaker sounds `divisor` from `at` (see SpeakerSynth::note).
    void note(MachineTime at, std::uint16_t divisor);
    // The loudspeaker falls silent at `at`.
    void off(MachineTime at);
    // The bell beeps from `at`; a bell while one beeps makes it last kBellClocks from `at`.
    void bell(MachineTime at);

    // Appends the samples that no event at `t` or later can alter (see SpeakerSynth).
    void render_until(MachineTime t, std::vector<std::int16_t>& out);
    // Whether nothing sounds and nothing will until the next note or bell: every sample from
    // here on is 0 until then.
    bool silent_until_a_change() const;
    // Moves on to `t` without rendering, or to the first note or bell waiting if that comes
    // first: the samples skipped are the 0s render_until would have appended. Only while both
    // voices are silent until their next change (after silent_until_a_change(), until the
    // next render).
    void skip_silence_until(MachineTime t);
    // Samples appended so far.
    std::uint64_t samples_rendered() const { return m_speaker.samples_rendered(); }

  private:
    SpeakerSynth m_speaker;
    SpeakerSynth m_bell;
    // When the beep that sounds ends; its end goes to the bell's voice only once no later bell
    // can extend it any more.
    std::optional<MachineTime> m_bell_ends;
    std::vector<std::int16_t> m_bell_samples;
};

}  // namespace quinzelot
