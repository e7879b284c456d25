/*
 * Finds the kind of a clip from the ending of its path by a small table, and lists the same
 * endings as text.
 */
#include "platform/video/clip_kind.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace quinzelot {

std::optional<ClipKind> clip_kind_of(std::string_view path) {
    constexpr std::array<std::pair<std::string_view, ClipKind>, 5> kExtensions{{
        {".webm", ClipKind::webm},
        {".mp4", ClipKind::mp4},
        {".mkv", ClipKind::mkv},
        {".gif", ClipKind::gif},
        {".apng", ClipKind::apng},
    }};
    for (const auto& [extension, kind] : kExtensions) {
        // The strict size test keeps the subtraction within the path and refuses a bare ".gif".
        // Only the path's letters are lowered, so the table must stay in lower case.
        if (path.size() > extension.size() &&
            std::equal(
                extension.begin(), extension.end(), path.end() - extension.size(),
                [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); })) {
            return kind;
        }
    }
    return std::nullopt;
}

std::string_view clip_extensions() {
    return ".webm, .mp4, .mkv, .gif or .apng";
}

}  // namespace quinzelot
