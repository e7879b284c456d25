/*
 * Starts or ends a clip at each press and picks the file it goes to. toggle() asks the shared
 * ClipCapture first, and a new clip starts only when none is running, clips can be opened and the
 * last one is written out.
 */
#include "platform/sdl/window_capture.h"

#include <system_error>

#include "platform/sdl/screenshot_file.h"

namespace quinzelot {

namespace {

// Enough for every clip one second could start.
constexpr int kAttemptsPerSecond = 100;

}  // namespace

std::filesystem::path free_video_path(const std::filesystem::path& folder) {
    const std::tm local = local_time_now();
    std::filesystem::path path;
    for (int attempt = 1; attempt <= kAttemptsPerSecond; ++attempt) {
        path = folder / screenshot_name(local, attempt);
        path.replace_extension(".webm");
        std::error_code error;
        // With the error code a folder that cannot be read throws nothing and its name counts as
        // free. If all 100 names are taken, the last one is returned.
        if (!std::filesystem::exists(path, error)) {
            break;
        }
    }
    return path;
}

void WindowCapture::toggle() {
    if (m_capture.capturing()) {
        m_capture.stop();
        return;
    }
    if (!m_open_clip) {
        m_tell("this build cannot capture videos (built without QUINZELOT_WITH_VIDEO)");
        return;
    }
    if (m_capture.writing()) {
        m_tell("the last video is still being written; press again in a moment");
        return;
    }
    const std::filesystem::path path = free_video_path(m_folder);
    std::string error;
    std::unique_ptr<ClipSink> clip = m_open_clip(path.string(), 1, error);
    if (!clip) {
        m_tell(error);
        return;
    }
    m_capture.start(std::move(clip), path.string());
    m_tell("capturing the video " + path.string() + " (Ctrl+F8 stops)");
}

}  // namespace quinzelot
