#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/host/band_limited_step.h"
#include "platform/seam/machine_time.h"

namespace quinzelot {

// What the loudspeaker sounds like: a small PC loudspeaker (a gentle band-pass from about
// 120 Hz to 4.5 kHz), or the timer's square wave as it is.
enum class SpeakerModel { small_speaker, raw };

// Renders the loudspeaker's changes to 48 kHz 16-bit mono PCM: a square wave of fixed
// loudness at 1193180 / divisor Hz, built from band-limited steps placed at their exact machine
// times, so it has no aliases and pitches above hearing come out silent. Sample k is the
// sound at machine time k / 48000 s. A change at time t still shapes the samples slightly
// before t, so samples come out kLookaheadClocks behind the time they are rendered to.
// One thread feeds and renders; a host that plays the samples elsewhere hands them on.
class SpeakerSynth {
  public:
    static constexpr std::uint32_t kSampleRateHz = 48000;
    // How far past a sample's time the changes must be known before it is rendered.
    static constexpr MachineTime kLookaheadClocks =
        (BandLimitedStep::kHalfWidth * kTimerHz + kSampleRateHz - 1) / kSampleRateHz;

    explicit SpeakerSynth(SpeakerModel model = SpeakerModel::small_speaker);

    // From `at` the loudspeaker sounds the timer count `divisor` (0 counts as 65536). While a
    // note sounds the new count takes over at the end of the wave's current half cycle, as
    // in the timer, so the wave stays continuous across a change of pitch.
    void note(MachineTime at, std::uint16_t divisor);
    // The loudspeaker falls silent at `at`.
    void off(MachineTime at);

    // Appends the samples that no change at `t` or later can alter any more. Changes must
    // come in time order and none before a time already rendered to; one that does is taken
    // as happening at that time.
    void render_until(MachineTime t, std::vector<std::int16_t>& out);

    // Whether every sample until the next change is 0: nothing sounds and the filters have
    // settled to exactly 0.
    bool silent_until_next_change() const;
    // The time of the next change not yet rendered, if one waits.
    std::optional<MachineTime> next_change() const;
    // Moves on to `t` as render_until(t) would, but without the samples: the 0s of a silence
    // nobody listens to. Only while silent_until_next_change(), and not past the next change.
    void skip_silence_until(MachineTime t);

    // The sample whose interval holds machine time `t`: floor(t * 48000 / 1193180).
    static std::uint64_t sample_index(MachineTime t);
    // Samples appended so far.
    std::uint64_t samples_rendered() const { return m_next_sample; }

  private:
    struct Change {
        MachineTime at;
        std::uint16_t divisor;  // meaningful when `sounds`
        bool sounds;
    };
    struct Biquad {
        double b0, b1, b2, a1, a2;
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        double run(double x);
        bool at_rest() const;
    };
    // Whether silence goes in and the filters hold nothing: every sample is 0 until a change.
    bool at_rest() const;

    void apply(const Change& change, std::vector<std::int16_t>& out);
    void run_edge(std::vector<std::int16_t>& out);
    void start_wave(MachineTime at, std::uint32_t count, std::vector<std::int16_t>& out);
    void move_level(MachineTime at, double level, std::vector<std::int16_t>& out);
    void emit_before(std::uint64_t end_sample, std::vector<std::int16_t>& out);
    std::int16_t finish_sample(double level);

    SpeakerModel m_model;
    std::vector<Change> m_changes;
    std::size_t m_next_change = 0;
    MachineTime m_rendered_to = 0;

    // The timer's square wave: the count in use, one waiting for the end of the half cycle,
    // which half sounds and when it ends.
    bool m_sounding = false;
    std::uint32_t m_count = 0;
    std::uint32_t m_pending_count = 0;
    bool m_high = false;
    MachineTime m_next_edge = 0;
    double m_level = 0.0;

    // Steps still shaping samples not yet out: per sample, the part of the steps in their
    // transition, and the whole steps that have settled by then.
    static constexpr std::size_t kRingSize = 128;
    std::array<double, kRingSize> m_transition{};
    std::array<double, kRingSize> m_settled{};
    double m_settled_level = 0.0;
    std::uint64_t m_next_sample = 0;
    // The samples before this one are all that the steps so far shape.
    std::uint64_t m_shaped_until = 0;
    BandLimitedStep::Taps m_taps{};

    double m_dc_input = 0.0;
    double m_dc_output = 0.0;
    Biquad m_high_pass;
    Biquad m_low_pass;
};

}  // namespace quinzelot
