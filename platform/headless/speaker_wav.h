#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/headless/speaker_sound.h"
#include "platform/host/wav_writer.h"

namespace quinzelot {

// The --wav file: what the player hears, streamed to the file as machine time advances.
class SpeakerWav : public SpeakerSound {
  public:
    // Creates (or empties) the WAV file; nullptr and a message naming it on failure.
    static std::unique_ptr<SpeakerWav> open(const std::string& path, SpeakerModel model,
                                            std::string& error);

  protected:
    std::optional<std::string> write(std::span<const std::int16_t> samples) override;
    std::optional<std::string> close() override;

  private:
    SpeakerWav(std::unique_ptr<WavWriter> writer, SpeakerModel model);

    std::unique_ptr<WavWriter> m_writer;
};

}  // namespace quinzelot
