#include "platform/headless/headless_clip.h"

namespace quinzelot {

void HeadlessClip::frame_ended(const Display& frame, MachineTime now) {
    // The sound so far goes with the frame, so that the file's streams keep in step.
    render_until(now);
    m_clip.frame(frame, static_cast<std::int64_t>(now / m_frame_interval));
}

std::optional<std::string> HeadlessClip::finish(MachineTime end) {
    m_last_index = static_cast<std::int64_t>(end / m_frame_interval);
    return SpeakerSound::finish(end);
}

std::optional<std::string> HeadlessClip::write(std::span<const std::int16_t> samples) {
    m_clip.sound(samples);
    return m_clip.failure();
}

std::optional<std::string> HeadlessClip::close() {
    return m_clip.finish(m_last_index);
}

}  // namespace quinzelot
