// The entry of the clips' module: the one symbol it shows the program that loads it.
#include "platform/video/clip_encoder.h"

extern "C" {
__attribute__((visibility("default"))) quinzelot::ClipSink* quinzelot_open_clip(
    const std::string& path, int scale, std::string& error);
}

quinzelot::ClipSink* quinzelot_open_clip(const std::string& path, int scale, std::string& error) {
    static_assert(std::is_same_v<decltype(quinzelot_open_clip), quinzelot::OpenClipEntry>);
    return quinzelot::open_clip(path, quinzelot::ClipSize{scale}, error).release();
}
