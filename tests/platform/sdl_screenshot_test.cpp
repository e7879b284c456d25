#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "platform/sdl/screenshot_file.h"
#include "support/png_reader.h"
#include "support/temp_dir.h"

namespace quinzelot {
namespace {

TEST(ScreenshotFile, TheNameCarriesTheLocalTimeAndTheAttempt) {
    std::tm local{};
    local.tm_year = 2026 - 1900;
    local.tm_mon = 0;
    local.tm_mday = 2;
    local.tm_hour = 3;
    local.tm_min = 4;
    local.tm_sec = 5;
    EXPECT_EQ(screenshot_name(local, 1), "quinzelot-20260102-030405.png");
    EXPECT_EQ(screenshot_name(local, 2), "quinzelot-20260102-030405-2.png");
}

TEST(ScreenshotFile, ShotsAreThePictureShownAndNeverOverwriteEachOther) {
    const testing::TempDir folder;
    Display shown;
    shown.mode = ScreenMode::pixels;
    shown.set_pixel(10, 20, 14);
    std::set<std::filesystem::path> written;
    for (int shot = 0; shot < 3; ++shot) {
        const std::optional<std::filesystem::path> path = save_screenshot(shown, folder.path());
        ASSERT_TRUE(path);
        written.insert(*path);
        FrameImage image;
        ASSERT_TRUE(testing::read_png(path->string(), image));
        ASSERT_EQ(image.width, kPixelWidth);
        ASSERT_EQ(image.height, kPixelHeight);
        const Rgb yellow = image.pixels[20 * kPixelWidth + 10];
        EXPECT_EQ(yellow.b, kPalette[14].b);
        EXPECT_EQ(yellow.r, kPalette[14].r);
        EXPECT_EQ(image.pixels[0].r, 0);
    }
    EXPECT_EQ(written.size(), 3u);
}

TEST(ScreenshotFile, AFolderThatCannotBeWrittenIsOneLineOnStderr) {
    const testing::TempDir folder;
    ::testing::internal::CaptureStderr();
    const auto path = save_screenshot(Display{}, folder.path() / "missing");
    const std::string message = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(path);
    EXPECT_NE(message.find("cannot write the screenshot"), std::string::npos) << message;
    EXPECT_EQ(message.find('\n'), message.size() - 1) << message;
}

}  // namespace
}  // namespace quinzelot
