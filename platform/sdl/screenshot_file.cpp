#include "platform/sdl/screenshot_file.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/host/frame_image.h"
#include "platform/png/png_writer.h"

namespace quinzelot {

namespace {

// Enough for every screenshot of one second that a held key could ask for.
constexpr int kAttemptsPerSecond = 100;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

std::tm local_time_now() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

// Creates `path` only if no file of that name exists, so that no earlier shot is overwritten.
std::unique_ptr<std::FILE, FileCloser> create_new_file(const std::filesystem::path& path) {
    return std::unique_ptr<std::FILE, FileCloser>(std::fopen(path.c_str(), "wbx"));
}

}  // namespace

std::string screenshot_name(const std::tm& local, int attempt) {
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string name = std::string("quinzelot-") + stamp;
    if (attempt > 1) {
        name += "-" + std::to_string(attempt);
    }
    return name + ".png";
}

std::optional<std::filesystem::path> save_screenshot(const Display& shown,
                                                     const std::filesystem::path& folder) {
    FrameImage image;
    render_display(shown, BlinkPhase::visible, image);
    const PngBytes png = encode_png(image);
    if (!png.error.empty()) {
        std::fprintf(stderr, "quinzelot: cannot make a screenshot: %s\n", png.error.c_str());
        return std::nullopt;
    }
    const std::tm local = local_time_now();
    for (int attempt = 1; attempt <= kAttemptsPerSecond; ++attempt) {
        const std::filesystem::path path = folder / screenshot_name(local, attempt);
        const auto file = create_new_file(path);
        if (!file) {
            if (errno == EEXIST) {
                continue;
            }
            std::fprintf(stderr, "quinzelot: cannot write the screenshot %s: %s\n", path.c_str(),
                         std::strerror(errno));
            return std::nullopt;
        }
        if (std::fwrite(png.bytes.data(), 1, png.bytes.size(), file.get()) != png.bytes.size() ||
            std::fflush(file.get()) != 0) {
            std::fprintf(stderr, "quinzelot: cannot write the screenshot %s: %s\n", path.c_str(),
                         std::strerror(errno));
            return std::nullopt;
        }
        std::fprintf(stderr, "quinzelot: screenshot %s\n", path.c_str());
        return path;
    }
    std::fprintf(stderr, "quinzelot: too many screenshots in one second in %s\n", folder.c_str());
    return std::nullopt;
}

}  // namespace quinzelot
