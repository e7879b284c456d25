#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/sdl/window_icon.h"

namespace quinzelot {
namespace {

// The RGBA pixels of a PNG file, empty if libpng cannot read it.
std::vector<std::uint8_t> read_rgba_png(const std::string& path, int& width, int& height) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&png, path.c_str()) == 0) {
        return {};
    }
    png.format = PNG_FORMAT_RGBA;
    width = static_cast<int>(png.width);
    height = static_cast<int>(png.height);
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(png));
    if (png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr) == 0) {
        png_image_free(&png);
        return {};
    }
    return pixels;
}

// The window shows the very picture the desktop shows from the installed 64-pixel icon.
TEST(WindowIcon, IsTheInstalledIconOfItsSize) {
    int width = 0;
    int height = 0;
    const std::vector<std::uint8_t> installed = read_rgba_png(
        QUINZELOT_SOURCE_DIR "/data/icons/hicolor/64x64/apps/quinzelot.png", width, height);
    ASSERT_FALSE(installed.empty());
    ASSERT_EQ(width, kWindowIconPixels);
    ASSERT_EQ(height, kWindowIconPixels);
    EXPECT_EQ(window_icon_rgba(), installed);
}

// Clear corners, and the gun's white at the bottom middle: the cells are read the right way up
// and round.
TEST(WindowIcon, HasClearCornersAndTheWhiteGunBelow) {
    const std::vector<std::uint8_t> rgba = window_icon_rgba();
    const auto pixel = [&](int x, int y) {
        const std::size_t at = static_cast<std::size_t>((y * kWindowIconPixels + x) * 4);
        return std::vector<std::uint8_t>(rgba.begin() + static_cast<std::ptrdiff_t>(at),
                                         rgba.begin() + static_cast<std::ptrdiff_t>(at + 4));
    };
    const std::vector<std::uint8_t> white{255, 255, 255, 255};
    for (const auto& [x, y] : {std::pair{0, 0}, {63, 0}, {0, 63}, {63, 63}}) {
        EXPECT_EQ(pixel(x, y)[3], 0) << x << "," << y;
    }
    int white_pixels_in_bottom_quarter = 0;
    for (int y = kWindowIconPixels * 3 / 4; y < kWindowIconPixels; ++y) {
        for (int x = 0; x < kWindowIconPixels; ++x) {
            white_pixels_in_bottom_quarter += pixel(x, y) == white ? 1 : 0;
        }
    }
    EXPECT_GT(white_pixels_in_bottom_quarter, 0);
    EXPECT_EQ(pixel(32, 32)[3], 255);
}

}  // namespace
}  // namespace quinzelot
