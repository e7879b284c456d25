/*
 * Mixes two synthesiser voices, loudspeaker and bell, into one stream of samples. Notes go
 * straight to the first voice, but the end of a beep waits in m_bell_ends until time has passed
 * it, because an end already queued in the voice could not be moved by a later bell. Both voices
 * are moved on to the same time, so their samples can be added one for one.
 */
#include "platform/host/sound_mixer.h"

#include <algorithm>
#include <cassert>
#include <limits>

namespace quinzelot {

SoundMixer::SoundMixer(SpeakerModel model) : m_speaker(model), m_bell(model) {}

void SoundMixer::note(MachineTime at, std::uint16_t divisor) {
    m_speaker.note(at, divisor);
}

void SoundMixer::off(MachineTime at) {
    m_speaker.off(at);
}

void SoundMixer::bell(MachineTime at) {
    // The old beep ended before this one, so its end is queued first, in time order; at equal
    // times the beep simply runs on.
    if (m_bell_ends && *m_bell_ends < at) {
        m_bell.off(*m_bell_ends);
        m_bell_ends.reset();
    }
    if (!m_bell_ends) {
        m_bell.note(at, kBellDivisor);
    }
    m_bell_ends = at + kBellClocks;
}

bool SoundMixer::silent_until_a_change() const {
    return !m_bell_ends && m_speaker.silent_until_next_change() && !m_speaker.next_change() &&
           m_bell.silent_until_next_change() && !m_bell.next_change();
}

void SoundMixer::skip_silence_until(MachineTime t) {
    assert(m_speaker.silent_until_next_change() && m_bell.silent_until_next_change());
    // Both voices to the same time, so that they go on giving the same samples.
    const MachineTime until =
        std::min({t, m_speaker.next_change().value_or(t), m_bell.next_change().value_or(t)});
    m_speaker.skip_silence_until(until);
    m_bell.skip_silence_until(until);
}

void SoundMixer::render_until(MachineTime t, std::vector<std::int16_t>& out) {
    // Strictly before `t`, since a bell at exactly `t` can still extend the beep.
    if (m_bell_ends && *m_bell_ends < t) {
        m_bell.off(*m_bell_ends);
        m_bell_ends.reset();
    }
    const std::size_t first = out.size();
    m_speaker.render_until(t, out);
    m_bell_samples.clear();
    m_bell.render_until(t, m_bell_samples);
    // Both voices have been rendered to the same times, so they give the same samples.
    assert(m_bell_samples.size() == out.size() - first);
    constexpr int kLowest = std::numeric_limits<std::int16_t>::min();
    constexpr int kHighest = std::numeric_limits<std::int16_t>::max();
    for (std::size_t i = 0; i < m_bell_samples.size(); ++i) {
        // The sum is an int, so 30000 + 10000 gives 40000 and is clamped to 32767 rather than
        // wrapping.
        const int sum = out[first + i] + m_bell_samples[i];
        out[first + i] = static_cast<std::int16_t>(std::clamp(sum, kLowest, kHighest));
    }
}

}  // namespace quinzelot
