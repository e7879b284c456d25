#pragma once

#include <memory>
#include <string>

#include "platform/host/clip_sink.h"

namespace quinzelot {

// The size of a clip: the text mode's 640 x 200 pixels times `scale`, so that a session that
// switches between the text and the pixel mode keeps one frame size. The pixel mode's 320 x 200
// is doubled across; the sample aspect ratio shows either 4:3.
struct ClipSize {
    int scale = 1;
};

// Creates the clip file at `path`, its kind chosen by the extension (clip_kind_of), and returns
// the sink that encodes into it; nullptr and a one-line reason naming the file on failure.
// Encoding happens in the calling thread, one encoder thread each, so that the same input gives
// the same file; FFV1 alone codes its fixed slices on several threads, which gives the same file
// whatever their number.
std::unique_ptr<ClipSink> open_clip(const std::string& path, ClipSize size, std::string& error);

// Clips are built as a module of their own (clip_module.cpp), which the program loads only when
// it writes one: the file, and the name of its open_clip, whose sink the caller owns.
inline constexpr const char* kClipModuleFile = "quinzelot-video.so";
inline constexpr const char* kClipModuleEntry = "quinzelot_open_clip";
using OpenClipEntry = ClipSink*(const std::string& path, int scale, std::string& error);

}  // namespace quinzelot
