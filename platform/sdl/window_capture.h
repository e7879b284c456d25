#pragma once

#include <filesystem>

#include "platform/host/clip_capture.h"
#include "platform/host/clip_sink.h"

namespace quinzelot {

// The window's capture key: the first press starts a clip of the session in the user's videos
// folder, as a .webm named like the screenshots, the next press ends it. Each says so in one line.
class WindowCapture {
  public:
    WindowCapture(ClipCapture& capture, OpenClip open_clip, std::filesystem::path folder,
                  ClipCapture::Tell tell)
        : m_capture(capture),
          m_open_clip(std::move(open_clip)),
          m_folder(std::move(folder)),
          m_tell(std::move(tell)) {}

    void toggle();

  private:
    ClipCapture& m_capture;
    OpenClip m_open_clip;
    std::filesystem::path m_folder;
    ClipCapture::Tell m_tell;
};

// The first quinzelot-YYYYMMDD-HHMMSS[-N].webm in `folder` that no file has, for the local time
// now.
std::filesystem::path free_video_path(const std::filesystem::path& folder);

}  // namespace quinzelot
