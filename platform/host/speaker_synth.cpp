#include "platform/host/speaker_synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

namespace quinzelot {
namespace {

// Sample positions are machine time times 48000 / 1193180, kept as an exact fraction.
constexpr std::uint64_t kGcd = std::gcd(std::uint64_t{SpeakerSynth::kSampleRateHz}, kTimerHz);
constexpr std::uint64_t kPositionNumerator = SpeakerSynth::kSampleRateHz / kGcd;
constexpr std::uint64_t kPositionDenominator = kTimerHz / kGcd;

constexpr std::uint64_t kRingMask = 127;
static_assert(kRingMask + 1 >= 2 * BandLimitedStep::kHalfWidth + 2);

// Counts below this sound above 20 kHz; their band-limited wave would be all but nothing, so
// the synthesiser gives silence and spends no work on their edges.
constexpr std::uint32_t kLowestAudibleCount = 60;
// Peak of the square wave in sample units: a quarter of full scale leaves room for the
// overshoot of the band limit and of the loudspeaker model.
constexpr double kAmplitude = 8192.0;
// A DC blocker with its corner near 5 Hz: the wave starts and stops on one side of zero.
const double kDcPole = std::exp(-2.0 * std::numbers::pi * 5.0 / SpeakerSynth::kSampleRateHz);
// The small loudspeaker's band: gentle second-order slopes (Q below Butterworth).
constexpr double kSpeakerLowHz = 120.0;
constexpr double kSpeakerHighHz = 4500.0;
constexpr double kSpeakerQ = 0.6;

bool audible(std::uint32_t count) {
    return count >= kLowestAudibleCount;
}

// The samples that no change at `t` or later can alter: those before this one.
std::uint64_t final_samples_at(MachineTime t) {
    const std::uint64_t last_reachable = SpeakerSynth::sample_index(t) + 1;
    return last_reachable > BandLimitedStep::kHalfWidth
               ? last_reachable - BandLimitedStep::kHalfWidth
               : 0;
}

// The timer's square wave: for an odd count the high half is one clock longer.
MachineTime half_cycle(std::uint32_t count, bool high) {
    return high ? (count + 1) / 2 : count / 2;
}

double flush_tiny(double value) {
    return std::abs(value) < 1e-20 ? 0.0 : value;
}

enum class Pass { low, high };

// A second-order filter from the usual audio cookbook formulas.
template <class Biquad>
Biquad make_filter(Pass pass, double corner_hz) {
    const double w0 = 2.0 * std::numbers::pi * corner_hz / SpeakerSynth::kSampleRateHz;
    const double alpha = std::sin(w0) / (2.0 * kSpeakerQ);
    const double cosine = std::cos(w0);
    const double a0 = 1.0 + alpha;
    const double edge = pass == Pass::low ? (1.0 - cosine) / 2.0 : (1.0 + cosine) / 2.0;
    const double middle = pass == Pass::low ? 1.0 - cosine : -(1.0 + cosine);
    return Biquad{edge / a0, middle / a0, edge / a0, -2.0 * cosine / a0, (1.0 - alpha) / a0};
}

}  // namespace

double SpeakerSynth::Biquad::run(double x) {
    const double y = flush_tiny(b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2);
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
}

SpeakerSynth::SpeakerSynth(SpeakerModel model)
    : m_model(model),
      m_high_pass(make_filter<Biquad>(Pass::high, kSpeakerLowHz)),
      m_low_pass(make_filter<Biquad>(Pass::low, kSpeakerHighHz)) {}

std::uint64_t SpeakerSynth::sample_index(MachineTime t) {
    return t * kPositionNumerator / kPositionDenominator;
}

void SpeakerSynth::note(MachineTime at, std::uint16_t divisor) {
    const MachineTime last = m_changes.empty() ? m_rendered_to : m_changes.back().at;
    m_changes.push_back({std::max(at, last), divisor, true});
}

void SpeakerSynth::off(MachineTime at) {
    const MachineTime last = m_changes.empty() ? m_rendered_to : m_changes.back().at;
    m_changes.push_back({std::max(at, last), 0, false});
}

void SpeakerSynth::render_until(MachineTime t, std::vector<std::int16_t>& out) {
    t = std::max(t, m_rendered_to);
    for (;;) {
        const bool change_due = m_next_change < m_changes.size() && m_changes[m_next_change].at < t;
        const bool edge_due = m_sounding && audible(m_count) && m_next_edge < t;
        if (change_due && (!edge_due || m_changes[m_next_change].at <= m_next_edge)) {
            apply(m_changes[m_next_change++], out);
        } else if (edge_due) {
            run_edge(out);
        } else {
            break;
        }
    }
    if (m_next_change == m_changes.size()) {
        m_changes.clear();  // keeps its capacity: no allocation in the steady state
        m_next_change = 0;
    }
    m_rendered_to = t;
    emit_before(final_samples_at(t), out);
}

bool SpeakerSynth::silent_until_next_change() const {
    return !(m_sounding && audible(m_count)) && m_next_sample >= m_shaped_until && at_rest();
}

std::optional<MachineTime> SpeakerSynth::next_change() const {
    if (m_next_change == m_changes.size()) {
        return std::nullopt;
    }
    return m_changes[m_next_change].at;
}

void SpeakerSynth::skip_silence_until(MachineTime t) {
    m_rendered_to = std::max(t, m_rendered_to);
    m_next_sample = std::max(m_next_sample, final_samples_at(m_rendered_to));
}

void SpeakerSynth::apply(const Change& change, std::vector<std::int16_t>& out) {
    if (!change.sounds) {
        m_sounding = false;
        m_pending_count = 0;
        move_level(change.at, 0.0, out);
        return;
    }
    const std::uint32_t count = change.divisor == 0 ? 65536u : change.divisor;
    if (m_sounding && audible(m_count)) {
        m_pending_count = count;
    } else {
        // From silence, or from a wave too high to hear, the new wave starts at once.
        start_wave(change.at, count, out);
    }
}

void SpeakerSynth::start_wave(MachineTime at, std::uint32_t count, std::vector<std::int16_t>& out) {
    m_sounding = true;
    m_count = count;
    m_pending_count = 0;
    m_high = true;
    m_next_edge = at + half_cycle(count, true);
    move_level(at, audible(count) ? 1.0 : 0.0, out);
}

void SpeakerSynth::run_edge(std::vector<std::int16_t>& out) {
    const MachineTime at = m_next_edge;
    if (m_pending_count != 0) {
        m_count = m_pending_count;
        m_pending_count = 0;
    }
    m_high = !m_high;
    m_next_edge = at + half_cycle(m_count, m_high);
    move_level(at, audible(m_count) ? (m_high ? 1.0 : -1.0) : 0.0, out);
}

void SpeakerSynth::move_level(MachineTime at, double level, std::vector<std::int16_t>& out) {
    if (level == m_level) {
        return;
    }
    const double step = level - m_level;
    m_level = level;
    const std::uint64_t position = at * kPositionNumerator;
    const std::uint64_t whole = position / kPositionDenominator;
    // The step shapes samples whole - kHalfWidth + 1 .. whole + kHalfWidth; every sample
    // before them is final now, and emitting it keeps the ring small.
    const std::uint64_t reach = whole + 1;
    const std::uint64_t first =
        reach > BandLimitedStep::kHalfWidth ? reach - BandLimitedStep::kHalfWidth : 0;
    emit_before(first, out);
    BandLimitedStep::table().shape(position % kPositionDenominator, kPositionDenominator, m_taps);
    const auto first_tap = static_cast<std::int64_t>(reach) - BandLimitedStep::kHalfWidth;
    for (std::size_t i = 0; i < m_taps.size(); ++i) {
        // Taps before sample 0 shape a time before the stream began.
        const std::int64_t sample = first_tap + static_cast<std::int64_t>(i);
        if (sample >= 0) {
            m_transition[static_cast<std::uint64_t>(sample) & kRingMask] += step * m_taps[i];
        }
    }
    m_settled[(whole + BandLimitedStep::kHalfWidth + 1) & kRingMask] += step;
    m_shaped_until = std::max(m_shaped_until, whole + BandLimitedStep::kHalfWidth + 2);
}

bool SpeakerSynth::Biquad::at_rest() const {
    return x1 == 0.0 && x2 == 0.0 && y1 == 0.0 && y2 == 0.0;
}

bool SpeakerSynth::at_rest() const {
    return m_settled_level == 0.0 && m_dc_input == 0.0 && m_dc_output == 0.0 &&
           m_high_pass.at_rest() && m_low_pass.at_rest();
}

void SpeakerSynth::emit_before(std::uint64_t end_sample, std::vector<std::int16_t>& out) {
    while (m_next_sample < end_sample) {
        const std::uint64_t slot = m_next_sample & kRingMask;
        if (m_settled[slot] == 0.0 && m_transition[slot] == 0.0 && at_rest()) {
            // Nothing sounds and the filters have settled to exactly 0: the sample would be 0.
            out.push_back(0);
            ++m_next_sample;
            continue;
        }
        m_settled_level += m_settled[slot];
        const double level = m_settled_level + m_transition[slot];
        m_settled[slot] = 0.0;
        m_transition[slot] = 0.0;
        out.push_back(finish_sample(level));
        ++m_next_sample;
    }
}

std::int16_t SpeakerSynth::finish_sample(double level) {
    const double input = level * kAmplitude;
    double sound = flush_tiny(input - m_dc_input + kDcPole * m_dc_output);
    m_dc_input = input;
    m_dc_output = sound;
    if (m_model == SpeakerModel::small_speaker) {
        sound = m_low_pass.run(m_high_pass.run(sound));
    }
    return static_cast<std::int16_t>(std::clamp(std::lround(sound), -32768L, 32767L));
}

}  // namespace quinzelot
