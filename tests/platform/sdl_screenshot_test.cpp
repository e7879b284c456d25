/*
 * Saves screenshots into temporary folders and checks the file name, the decoded picture and what
 * is left on disk after a failure. Each saving test gives save_screenshot a display, a folder and
 * a callback for notices. Success is a returned path whose PNG is read back; failure is an empty
 * path, a notice and an empty folder.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <set>

#include "platform/sdl/screenshot_file.h"
#include "support/png_reader.h"
#include "support/temp_dir.h"

namespace quinzelot {
namespace {

TEST(ScreenshotFile, TheNameCarriesTheLocalTimeAndTheAttempt) {
    std::tm local{};
    // tm counts years from 1900 and months from 0, so 126 and 0 come out as 202601. Attempt 1 adds
    // no suffix, attempt 2 adds "-2".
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
    const TellUser nobody;
    Display shown;
    shown.mode = ScreenMode::pixels;
    shown.set_pixel(10, 20, 14);
    std::set<std::filesystem::path> written;
    // Shots this close together can fall in the same second, where the time alone would give them
    // equal names; the set keeps three entries only if all paths differ.
    for (int shot = 0; shot < 3; ++shot) {
        const std::optional<std::filesystem::path> path =
            save_screenshot(shown, folder.path(), nobody);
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

TEST(ScreenshotFile, AFolderThatCannotBeWrittenIsOneRemarkAndNoFileIsLeft) {
    const testing::TempDir folder;
    std::vector<WindowNotice> told;
    const auto path = save_screenshot(Display{}, folder.path() / "missing",
                                      [&](const WindowNotice& notice) { told.push_back(notice); });
    EXPECT_FALSE(path);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].kind, WindowNotice::Kind::remark);
    EXPECT_TRUE(told[0].detail.starts_with("cannot write the screenshot ")) << told[0].detail;
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

// A shot is written beside its name and linked into place whole: on a disk that fills up (a
// limit on the size of files, in a child process) no part of it is left under any name.
TEST(ScreenshotFile, AShotThatDoesNotFitLeavesNoFileCutShort) {
    const testing::TempDir folder;
    Display shown;
    shown.mode = ScreenMode::pixels;
    for (int x = 0; x < kPixelWidth; ++x) {
        shown.set_pixel(x, x % kPixelHeight, static_cast<std::uint8_t>(x % 16));
    }
    const pid_t child = fork();
    if (child == 0) {
        // By default SIGXFSZ would kill the child at the 200-byte limit; ignored, it lets the
        // write fail with an error that can be reported.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{200, 200};
        setrlimit(RLIMIT_FSIZE, &limit);
        bool said = false;
        const auto path = save_screenshot(shown, folder.path(), [&](const WindowNotice& notice) {
            said = notice.detail.starts_with("cannot write the screenshot ");
        });
        // The verdict travels as the exit status, and _exit runs no destructors, so the child
        // leaves the folder for the parent to inspect.
        _exit(!path && said ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

}  // namespace
}  // namespace quinzelot
