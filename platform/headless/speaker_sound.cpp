#include "platform/headless/speaker_sound.h"

#include <algorithm>

namespace quinzelot {
namespace {

// Silence between events is rendered a second at a time, so that a long one needs no more.
constexpr MachineTime kLongestSliceClocks = kTimerHz;

}  // namespace

void SpeakerSound::note(MachineTime at, std::uint16_t divisor, std::uint16_t /*ticks*/) {
    render_until(at);
    m_mixer.note(at, divisor);
}

void SpeakerSound::off(MachineTime at) {
    render_until(at);
    m_mixer.off(at);
}

void SpeakerSound::bell(MachineTime at) {
    render_until(at);
    m_mixer.bell(at);
}

std::optional<std::string> SpeakerSound::finish(MachineTime end) {
    // The samples up to `end` are shaped by what happens up to a lookahead after it: nothing.
    render_until(end + SoundMixer::kLookaheadClocks);
    if (!m_error) {
        m_error = close();
    }
    return m_error;
}

void SpeakerSound::render_until(MachineTime t) {
    while (m_rendered_to < t && !m_error) {
        m_rendered_to = std::min(t, m_rendered_to + kLongestSliceClocks);
        m_samples.clear();
        m_mixer.render_until(m_rendered_to, m_samples);
        m_error = write(m_samples);
    }
}

}  // namespace quinzelot
