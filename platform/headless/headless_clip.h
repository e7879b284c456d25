#pragma once

#include <cstdint>

#include "platform/headless/speaker_sound.h"
#include "platform/host/clip_sink.h"

namespace quinzelot {

// The clip of a headless run: each frame the composer ends goes to the clip at its place on the
// grid of frame intervals, and what the player hears goes with it, the same samples as the WAV
// file's. A frame that ends late is shown from the grid place of its step; the places it passed
// keep the frame before, as a window goes on showing its last frame.
class HeadlessClip : public SpeakerSound {
  public:
    HeadlessClip(ClipSink& clip, SpeakerModel model, MachineTime frame_interval)
        : SpeakerSound(model), m_clip(clip), m_frame_interval(frame_interval) {}

    // The composer ended a frame at the step `now`.
    void frame_ended(const Display& frame, MachineTime now);
    // Ends the clip with the frame interval that holds `end`.
    std::optional<std::string> finish(MachineTime end) override;

  protected:
    std::optional<std::string> write(std::span<const std::int16_t> samples) override;
    std::optional<std::string> close() override;

  private:
    ClipSink& m_clip;
    MachineTime m_frame_interval;
    std::int64_t m_last_index = 0;
};

}  // namespace quinzelot
