#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/headless/speaker_sink.h"
#include "platform/host/sound_mixer.h"

namespace quinzelot {

// What the player hears, synthesised as machine time advances and handed on a second at most at
// a time, so that a run of any length needs no more memory than that: the --wav file's and the
// clip's sound, sample for sample the same.
class SpeakerSound : public SpeakerSink {
  public:
    explicit SpeakerSound(SpeakerModel model) : m_mixer(model) {}

    void note(MachineTime at, std::uint16_t divisor, std::uint16_t ticks) override;
    void off(MachineTime at) override;
    void bell(MachineTime at) override;
    // Renders the sound up to `end` and closes the output.
    std::optional<std::string> finish(MachineTime end) override;

    // Hands on every sample that no event from `t` on can change.
    void render_until(MachineTime t);

  protected:
    // Takes the next samples; what went wrong, or nullopt. Nothing more is handed on after a
    // failure.
    virtual std::optional<std::string> write(std::span<const std::int16_t> samples) = 0;
    // Every sample has been handed on.
    virtual std::optional<std::string> close() = 0;

  private:
    SoundMixer m_mixer;
    MachineTime m_rendered_to = 0;
    std::vector<std::int16_t> m_samples;
    // The first failure; nothing more is written after it.
    std::optional<std::string> m_error;
};

}  // namespace quinzelot
