#include "platform/headless/speaker_wav.h"

#include <algorithm>

namespace quinzelot {
namespace {

// Silence between events is rendered a second at a time, so that a long one needs no more.
constexpr MachineTime kLongestSliceClocks = kTimerHz;

}  // namespace

std::unique_ptr<SpeakerWav> SpeakerWav::open(const std::string& path, SpeakerModel model,
                                             std::string& error) {
    try {
        return std::unique_ptr<SpeakerWav>(
            new SpeakerWav(std::make_unique<WavWriter>(path), model));
    } catch (const WavWriteError& failure) {
        error = failure.what();
        return nullptr;
    }
}

SpeakerWav::SpeakerWav(std::unique_ptr<WavWriter> writer, SpeakerModel model)
    : m_writer(std::move(writer)), m_mixer(model) {}

void SpeakerWav::note(MachineTime at, std::uint16_t divisor, std::uint16_t /*ticks*/) {
    render_until(at);
    m_mixer.note(at, divisor);
}

void SpeakerWav::off(MachineTime at) {
    render_until(at);
    m_mixer.off(at);
}

void SpeakerWav::bell(MachineTime at) {
    render_until(at);
    m_mixer.bell(at);
}

std::optional<std::string> SpeakerWav::finish(MachineTime end) {
    // The samples up to `end` are shaped by what happens up to a lookahead after it: nothing.
    render_until(end + SoundMixer::kLookaheadClocks);
    if (!m_error) {
        try {
            m_writer->close();
        } catch (const WavWriteError& failure) {
            m_error = failure.what();
        }
    }
    return m_error;
}

void SpeakerWav::render_until(MachineTime t) {
    while (m_rendered_to < t && !m_error) {
        m_rendered_to = std::min(t, m_rendered_to + kLongestSliceClocks);
        m_samples.clear();
        m_mixer.render_until(m_rendered_to, m_samples);
        try {
            m_writer->write(m_samples);
        } catch (const WavWriteError& failure) {
            m_error = failure.what();
        }
    }
}

}  // namespace quinzelot
