#include <gtest/gtest.h>

#include <cstdint>

#include "platform/host/frame_composer.h"
#include "platform/sdl/shared_frame.h"

namespace quinzelot {
namespace {

// The game thread publishes each changed frame with the rows that changed; the main thread takes
// one now and then, skipping some: what it holds is always the frame published last, pixel for
// pixel and cell for cell, though only changed rows cross.
TEST(SharedFrame, RowsCrossingOnlyWhereChangedStillGiveTheLatestFrame) {
    FrameComposer composer(100);
    SharedFrame shared;
    Display screen;
    Display taken;
    std::uint32_t seed = 5;
    const auto next = [&seed](std::uint32_t below) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % below;
    };
    screen.mode = ScreenMode::pixels;
    int takes = 0;
    for (MachineTime now = 0; now < 100 * 400; now += 25) {
        // A mark somewhere, a flash of the gun at the bottom, now and then a block of rows.
        screen.set_pixel(static_cast<int>(next(kPixelWidth)), static_cast<int>(next(kPixelHeight)),
                         static_cast<std::uint8_t>(next(16)));
        screen.set_pixel(5, 198, screen.pixel(5, 198) ^ 15);
        if (next(50) == 0) {
            const auto first = static_cast<int>(next(kPixelHeight - 20));
            screen.fill_pixels(first, first + 20, static_cast<std::uint8_t>(next(16)));
        }
        if (next(200) == 0) {
            screen.cell(1, 1).code = static_cast<std::uint8_t>(next(256));
        }
        if (composer.observe(screen, now) && composer.frame_changed()) {
            shared.publish(composer.frame(), composer.changed_rows());
        }
        if (next(7) == 0 && shared.take_newer(taken)) {
            ++takes;
            EXPECT_EQ(taken.pixel_screen(), composer.frame().pixel_screen()) << now;
            EXPECT_TRUE(taken.shows_the_same_but_pixels_as(composer.frame())) << now;
        }
    }
    EXPECT_GT(takes, 100);
}

TEST(RowBand, UnitedIsTheBandFromTheFirstRowOfEitherToTheLast) {
    EXPECT_EQ(united(RowBand{}, RowBand{3, 5}), (RowBand{3, 5}));
    EXPECT_EQ(united(RowBand{3, 5}, RowBand{}), (RowBand{3, 5}));
    EXPECT_EQ(united(RowBand{3, 5}, RowBand{190, 200}), (RowBand{3, 200}));
    EXPECT_EQ(united(RowBand{10, 20}, RowBand{12, 14}), (RowBand{10, 20}));
    EXPECT_TRUE(united(RowBand{}, RowBand{}).empty());
}

}  // namespace
}  // namespace quinzelot
