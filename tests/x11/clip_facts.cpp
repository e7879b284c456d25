// Prints what a clip holds, decoded as the clip tests decode it, for the scripts that drive the
// window: one "name value" line each for the codecs, the frames, the file's duration and the
// loudest sample.
//
//   quinzelot_clip_facts CLIP
#include <algorithm>
#include <cstdlib>
#include <iostream>

#include "support/clip_reader.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: quinzelot_clip_facts CLIP\n";
        return 2;
    }
    quinzelot::testing::DecodedClip clip;
    const std::string error = quinzelot::testing::read_clip(argv[1], clip);
    if (!error.empty()) {
        std::cerr << "quinzelot_clip_facts: " << error << "\n";
        return 1;
    }
    int loudest = 0;
    for (const std::int16_t sample : clip.samples) {
        loudest = std::max(loudest, std::abs(static_cast<int>(sample)));
    }
    std::cout << "video " << clip.video_codec << "\naudio " << clip.audio_codec << "\nframes "
              << clip.frames << "\nduration " << clip.duration_seconds << "\nloudest " << loudest
              << "\n";
    return 0;
}
