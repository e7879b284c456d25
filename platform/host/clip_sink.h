#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "platform/seam/display.h"

namespace quinzelot {

// Where a host sends a clip of the session: the frames a 60 Hz window shows and the sound the
// player hears. The library that encodes clips implements it; the hosts only feed it, so that
// they build and run without that library.
class ClipSink {
  public:
    static constexpr int kFramesPerSecond = 60;
    static constexpr int kSampleRateHz = 48000;

    virtual ~ClipSink() = default;

    // `shown` is on screen from frame `index` (1/60 s each from the start of the clip) until the
    // next frame given. Indices only grow; a frame skipped over keeps the picture before it.
    virtual void frame(const Display& shown, std::int64_t index) = 0;
    // The next samples of the sound, 16-bit mono at 48 kHz from the start of the clip.
    virtual void sound(std::span<const std::int16_t> samples) = 0;
    // The clip ends after frame `last_index`: writes out what is left and closes the file.
    // Returns what went wrong, now or at any call before, or nullopt.
    virtual std::optional<std::string> finish(std::int64_t last_index) = 0;
    // What went wrong so far, if anything; after a failure every call does nothing.
    virtual std::optional<std::string> failure() const = 0;
};

// Opens a clip file at `path` of `scale` times the game's pixels; nullptr and a one-line reason if
// it cannot. The hosts are handed one by the program, or none in a build without clips.
using OpenClip = std::function<std::unique_ptr<ClipSink>(const std::string& path, int scale,
                                                         std::string& error)>;

}  // namespace quinzelot
