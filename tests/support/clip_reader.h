#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/host/frame_image.h"

namespace quinzelot::testing {

// What a video file holds, decoded with FFmpeg's libraries.
struct DecodedClip {
    std::string video_codec;  // FFmpeg's name: "vp9", "h264", "ffv1", "gif", "apng"
    std::string audio_codec;  // "opus", "aac", "flac"; empty without sound
    int width = 0;
    int height = 0;
    int aspect_num = 0;  // the sample aspect ratio
    int aspect_den = 0;
    double frames_per_second = 0;
    double duration_seconds = 0;  // the file's own
    int frames = 0;
    std::vector<std::int16_t> samples;  // mono 16-bit, as decoded
    int sample_rate_hz = 0;
};

// Decodes the file at `path`; each frame, converted to RGB, goes to `on_frame` in order.
// Returns an empty string, or what went wrong.
std::string read_clip(const std::string& path, DecodedClip& clip,
                      const std::function<void(const FrameImage&)>& on_frame = {});

}  // namespace quinzelot::testing
