// VP9 frame headers: the reference slot a coded frame leaves its picture in, and the one-byte
// frame that shows a slot again.
#include "platform/video/vp9_repeat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quinzelot {
namespace {

TEST(Vp9Repeat, TheSlotAFrameKeepsItsPictureIn) {
    struct Case {
        std::string what;
        std::vector<std::uint8_t> packet;
        std::optional<int> slot;
    };
    // The first bits: frame marker 10, profile 00, show_existing_frame, frame type (1: inter),
    // show_frame, error_resilient_mode; an inter frame then has its frame context reset (2 bits,
    // unless error resilient) and the slots it refreshes (8 bits, slot i at bit i).
    const Case cases[] = {
        {"a key frame refreshes every slot", {0x82, 0x49, 0x83, 0x42, 0x00}, 0},
        {"an inter frame refreshing slot 2 (after a context reset of 00)", {0x86, 0x01, 0x00}, 2},
        {"an inter frame refreshing slots 5 and 7", {0x86, 0x28, 0x00}, 5},
        {"an error-resilient inter frame refreshing slot 0", {0x87, 0x01, 0x00}, 0},
        {"an inter frame refreshing no slot", {0x87, 0x00, 0x00}, std::nullopt},
        {"a frame not shown", {0x84, 0x00, 0xff, 0x00}, std::nullopt},
        {"a frame that shows a slot again", {0x89}, std::nullopt},
        {"profile 1", {0xa6, 0x01, 0x00}, std::nullopt},
        {"no frame marker", {0x06, 0x01, 0x00}, std::nullopt},
        {"a superframe", {0x86, 0x01, 0x00, 0xc1}, std::nullopt},
        {"a header cut short", {0x86}, std::nullopt},
        {"nothing", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vp9_slot_keeping_shown_frame(c.packet), c.slot) << c.what;
    }
}

TEST(Vp9Repeat, AFrameOfOneByteShowsTheSlotAgain) {
    EXPECT_EQ(vp9_show_existing_frame(0), 0x88);
    EXPECT_EQ(vp9_show_existing_frame(5), 0x8d);
    EXPECT_EQ(vp9_show_existing_frame(7), 0x8f);
}

}  // namespace
}  // namespace quinzelot
