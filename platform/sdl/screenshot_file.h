#pragma once

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/sdl/window_notice.h"
#include "platform/seam/display.h"

namespace quinzelot {

// The local time of day now, as a screenshot's or a clip's name gives it.
std::tm local_time_now();

// The name of a screenshot taken at the local time `local`: quinzelot-YYYYMMDD-HHMMSS.png, and
// for `attempt` 2 on quinzelot-YYYYMMDD-HHMMSS-2.png and so on, for shots in the same second.
std::string screenshot_name(const std::tm& local, int attempt);

// Writes the picture of `shown` (as the headless runner's screenshot draws it) as a PNG into
// `folder` under a name that no file has yet (written beside it, then linked into place whole),
// and tells `tell_user` its name. The path written, or nullopt after a remark that says why not.
std::optional<std::filesystem::path> save_screenshot(const Display& shown,
                                                     const std::filesystem::path& folder,
                                                     const TellUser& tell_user);

}  // namespace quinzelot
