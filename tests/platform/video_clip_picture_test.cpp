// The blocks of a clip's picture that changed, which the VP9 encoder codes and no others.
#include "platform/video/clip_picture.h"

#include <gtest/gtest.h>

namespace quinzelot {
namespace {

TEST(ClipPicture, TheBlocksThatChangedAreMarkedAndTheMarksStay) {
    // 40 x 20 pixels in blocks of 16: three blocks across (the last 8 wide), two down.
    IndexPicture before{.width = 40, .height = 20, .indices = std::vector<std::uint8_t>(800, 1)};
    struct Case {
        const char* what;
        std::vector<int> changed_pixels;  // y * 40 + x
        std::vector<std::uint8_t> marks;
    };
    const Case cases[] = {
        {"nothing", {}, {0, 0, 0, 0, 0, 0}},
        {"the first pixel", {0}, {1, 0, 0, 0, 0, 0}},
        {"the last pixel of the first block", {15 * 40 + 15}, {1, 0, 0, 0, 0, 0}},
        {"the first of the second block", {16}, {0, 1, 0, 0, 0, 0}},
        {"the last pixel, in the narrow block", {19 * 40 + 39}, {0, 0, 0, 0, 0, 1}},
        {"two in the lower row", {16 * 40, 17 * 40 + 20}, {0, 0, 0, 1, 1, 0}},
    };
    for (const Case& c : cases) {
        IndexPicture picture = before;
        for (const int at : c.changed_pixels) {
            picture.indices[static_cast<std::size_t>(at)] = 9;
        }
        std::vector<std::uint8_t> marks;
        mark_changed_blocks(picture, &before, 16, marks);
        EXPECT_EQ(marks, c.marks) << c.what;
    }

    std::vector<std::uint8_t> marks{0, 0, 1, 0, 0, 0};
    IndexPicture picture = before;
    picture.indices[0] = 9;
    mark_changed_blocks(picture, &before, 16, marks);
    EXPECT_EQ(marks, (std::vector<std::uint8_t>{1, 0, 1, 0, 0, 0})) << "the marks there stay";
    mark_changed_blocks(picture, nullptr, 16, marks);
    EXPECT_EQ(marks, (std::vector<std::uint8_t>(6, 1))) << "no picture before: every block";
}

}  // namespace
}  // namespace quinzelot
