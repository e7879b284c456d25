/*
 * Hands the samples that SpeakerSound renders to a WavWriter, turning its WavWriteError exceptions
 * into the error strings that the base class and the caller of open work with.
 */
#include "platform/headless/speaker_wav.h"

namespace quinzelot {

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
    : SpeakerSound(model), m_writer(std::move(writer)) {}

std::optional<std::string> SpeakerWav::write(std::span<const std::int16_t> samples) {
    try {
        m_writer->write(samples);
        return std::nullopt;
    } catch (const WavWriteError& failure) {
        // A returned text ends the base class's rendering loop and makes its finish skip close().
        return failure.what();
    }
}

// Reached from the base class's finish, only when no earlier write failed.
std::optional<std::string> SpeakerWav::close() {
    try {
        m_writer->close();
        return std::nullopt;
    } catch (const WavWriteError& failure) {
        return failure.what();
    }
}

}  // namespace quinzelot
