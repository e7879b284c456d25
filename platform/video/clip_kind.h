#pragma once

#include <optional>
#include <string_view>

namespace quinzelot {

// The kinds of clip, chosen by the file's extension.
enum class ClipKind {
    webm,  // VP9 and Opus: small, plays in every browser
    mp4,   // H.264 and AAC: for the players that know no other
    mkv,   // FFV1 and FLAC: lossless, every pixel and sample as the session had it
    gif,   // no sound, for issue trackers
    apng,  // no sound, lossless
};

// The kind the extension of `path` names (in any case), or nullopt.
std::optional<ClipKind> clip_kind_of(std::string_view path);

// The extensions known, for a message: ".webm, .mp4, .mkv, .gif or .apng".
std::string_view clip_extensions();

}  // namespace quinzelot
