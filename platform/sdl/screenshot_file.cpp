/*
 * Saves a display snapshot as a PNG named after the local time. save_screenshot() renders and
 * encodes the picture once, then tries numbered names until one is free; each way out leaves the
 * user a remark.
 */
#include "platform/sdl/screenshot_file.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/host/frame_image.h"
#include "platform/host/shown_text.h"
#include "platform/host/whole_file.h"
#include "platform/png/png_writer.h"

namespace quinzelot {

namespace {

// Enough for every screenshot of one second that a held key could ask for.
constexpr int kAttemptsPerSecond = 100;

}  // namespace

std::tm local_time_now() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    // localtime_r fills the caller's own struct, where localtime would share a static one between
    // threads.
    localtime_r(&now, &local);
    return local;
}

std::string screenshot_name(const std::tm& local, int attempt) {
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string name = std::string("quinzelot-") + stamp;
    // The first attempt has no number, so the names in one second end in the bare stamp, then -2,
    // -3 and so on.
    if (attempt > 1) {
        name += "-" + std::to_string(attempt);
    }
    return name + ".png";
}

std::optional<std::filesystem::path> save_screenshot(const Display& shown,
                                                     const std::filesystem::path& folder,
                                                     const TellUser& tell_user) {
    FrameImage image;
    // The phase is fixed, so blinking text is never missing because of the moment of the shot.
    render_display(shown, BlinkPhase::visible, image);
    const PngBytes png = encode_png(image);
    if (!png.error.empty()) {
        remark(tell_user, "cannot make a screenshot: " + png.error);
        return std::nullopt;
    }
    const std::string_view bytes(reinterpret_cast<const char*>(png.bytes.data()), png.bytes.size());
    // Read once before the loop: all attempts share one stamp and differ only in their number.
    const std::tm local = local_time_now();
    for (int attempt = 1; attempt <= kAttemptsPerSecond; ++attempt) {
        const std::filesystem::path path = folder / screenshot_name(local, attempt);
        const int cause = write_new_whole_file(path.string(), bytes);
        // Only a taken name leads to another attempt; any other error would not go away with a new
        // number.
        if (cause == EEXIST) {
            continue;
        }
        if (cause != 0) {
            remark(tell_user, "cannot write the screenshot " + shown_text(path.string()) + ": " +
                                  std::strerror(cause));
            return std::nullopt;
        }
        remark(tell_user, "screenshot " + shown_text(path.string()));
        return path;
    }
    remark(tell_user, "too many screenshots in one second in " + shown_text(folder.string()));
    return std::nullopt;
}

}  // namespace quinzelot
