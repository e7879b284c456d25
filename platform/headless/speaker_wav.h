#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/headless/speaker_sink.h"
#include "platform/host/sound_mixer.h"
#include "platform/host/wav_writer.h"

namespace quinzelot {

// The --wav file: what the player hears, synthesised as machine time advances and streamed to
// the file, so that a run of any length needs no more memory than a second of sound.
class SpeakerWav : public SpeakerSink {
  public:
    // Creates (or empties) the WAV file; nullptr and a message naming it on failure.
    static std::unique_ptr<SpeakerWav> open(const std::string& path, SpeakerModel model,
                                            std::string& error);

    void note(MachineTime at, std::uint16_t divisor, std::uint16_t ticks) override;
    void off(MachineTime at) override;
    void bell(MachineTime at) override;
    // Renders the sound up to `end` and closes the file.
    std::optional<std::string> finish(MachineTime end) override;

  private:
    SpeakerWav(std::unique_ptr<WavWriter> writer, SpeakerModel model);
    // Writes out every sample that no event from `t` on can change.
    void render_until(MachineTime t);

    std::unique_ptr<WavWriter> m_writer;
    SoundMixer m_mixer;
    MachineTime m_rendered_to = 0;
    std::vector<std::int16_t> m_samples;
    // The first failure to write; nothing more is written after it.
    std::optional<std::string> m_error;
};

}  // namespace quinzelot
