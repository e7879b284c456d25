#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/host/frame_composer.h"
#include "platform/host/frame_persistence.h"

namespace quinzelot {
namespace {

Display pixel_screen() {
    Display display;
    display.mode = ScreenMode::pixels;
    return display;
}

// The game's gun: three pixels over two rows, drawn and erased by exclusive-or.
void flash_gun_at(Display& display, int x, int y) {
    for (const auto& [dx, dy] : {std::pair{1, 0}, {0, 1}, {1, 1}, {2, 1}}) {
        display.pixel(x + dx, y + dy) ^= 15;
    }
}

struct PersistenceCase {
    std::string name;
    // Steps of one frame interval; the composer observes the display after each.
    std::vector<std::function<void(Display&)>> steps;
    // Pixels of the composed frame: x, y, colour.
    std::vector<std::array<int, 3>> expected;
};

TEST(FramePersistence, AFrameShowsEveryMarkHeldDuringItsInterval) {
    const auto gun_drawn = [](Display& d) { flash_gun_at(d, 100, 198); };
    const auto gun_erased = gun_drawn;
    const std::vector<PersistenceCase> cases{
        {"the gun drawn and erased within the frame is in it",
         {gun_drawn, gun_erased, gun_drawn, gun_erased},
         {{101, 198, 15}, {100, 199, 15}, {102, 199, 15}, {100, 198, 0}, {102, 198, 0}}},
        {"a pixel that stays black stays black, a lit one stays lit",
         {[](Display& d) { d.pixel(10, 10) = 0; }, [](Display& d) { d.pixel(11, 10) = 4; }},
         {{10, 10, 0}, {11, 10, 4}, {12, 10, 0}}},
        {"a climbing shot leaves the streak of the rows it passed",
         {[](Display& d) { d.pixel(50, 198) = 10; }, [](Display& d) { d.pixel(50, 198) = 0; },
          [](Display& d) { d.pixel(50, 197) = 10; }, [](Display& d) { d.pixel(50, 197) = 0; },
          [](Display& d) { d.pixel(50, 196) = 10; }},
         {{50, 198, 10}, {50, 197, 10}, {50, 196, 10}, {50, 195, 0}, {50, 199, 0}}},
        {"a pixel shows the last colour other than the background it held",
         {[](Display& d) { d.pixel(7, 7) = 4; }, [](Display& d) { d.pixel(7, 7) = 9; },
          [](Display& d) { d.pixel(7, 7) = 0; }},
         {{7, 7, 9}}},
        {"a write that bypasses the counts shows as the screen stands at the end",
         {[](Display& d) { d.pixels[5] = 12; }, [](Display& d) { d.pixels[6] = 12; },
          [](Display& d) { d.pixels[6] = 0; }},
         {{5, 0, 12}, {6, 0, 0}}},
    };
    for (const PersistenceCase& c : cases) {
        FramePersistence persistence;
        Display display = pixel_screen();
        Display frame;
        persistence.finish(display, frame);
        for (const auto& step : c.steps) {
            step(display);
            persistence.observe(display);
        }
        persistence.finish(display, frame);
        EXPECT_EQ(frame.mode, ScreenMode::pixels) << c.name;
        for (const auto& [x, y, colour] : c.expected) {
            EXPECT_EQ(frame.pixel(x, y), colour) << c.name << " at " << x << "," << y;
        }
    }
}

TEST(FramePersistence, TheNextFrameNoLongerShowsAMarkThatIsGone) {
    FramePersistence persistence;
    Display display = pixel_screen();
    Display frame;
    persistence.finish(display, frame);
    display.pixel(3, 4) = 14;
    persistence.observe(display);
    display.pixel(3, 4) = 0;
    persistence.observe(display);
    display.pixel(8, 9) = 2;
    persistence.finish(display, frame);
    EXPECT_EQ(frame.pixel(3, 4), 14);
    EXPECT_EQ(frame.pixel(8, 9), 2);
    // Nothing drawn in the next interval: the erased mark is gone, the standing one stays.
    persistence.observe(display);
    persistence.finish(display, frame);
    EXPECT_EQ(frame.pixel(3, 4), 0);
    EXPECT_EQ(frame.pixel(8, 9), 2);
}

TEST(FramePersistence, MarksOfAnEarlierPixelScreenDoNotReachTheTextScreenOrBack) {
    FramePersistence persistence;
    Display display = pixel_screen();
    Display frame;
    persistence.finish(display, frame);
    display.pixel(1, 1) = 5;
    persistence.observe(display);
    // A mode switch clears the screen as a whole, without going through pixel().
    display.mode = ScreenMode::text;
    display.pixels.fill(0);
    display.cell(1, 1).code = 'Q';
    persistence.observe(display);
    persistence.finish(display, frame);
    EXPECT_EQ(frame.mode, ScreenMode::text);
    EXPECT_EQ(frame.cell(1, 1).code, 'Q');
    display.mode = ScreenMode::pixels;
    display.pixel(2, 2) = 6;
    persistence.observe(display);
    persistence.finish(display, frame);
    EXPECT_EQ(frame.mode, ScreenMode::pixels);
    EXPECT_EQ(frame.pixel(1, 1), 0);
    EXPECT_EQ(frame.pixel(2, 2), 6);
}

TEST(FrameComposer, FramesEndOnTheGridOfIntervalsAndShowWhatTheirIntervalHeld) {
    FrameComposer composer(1000);
    Display display = pixel_screen();
    display.pixel(0, 0) = 1;
    ASSERT_TRUE(composer.observe(display, 0));
    EXPECT_EQ(composer.frame().pixel(0, 0), 1);
    EXPECT_EQ(composer.unshown_until(), std::nullopt);

    display.pixel(0, 1) = 2;
    EXPECT_FALSE(composer.observe(display, 400));
    display.pixel(0, 1) = 0;
    display.pixel(0, 0) = 3;
    EXPECT_FALSE(composer.observe(display, 999));
    EXPECT_EQ(composer.unshown_until(), 1000u);

    // A late step ends the frame at once and keeps the cadence on whole intervals.
    ASSERT_TRUE(composer.observe(display, 1500));
    EXPECT_EQ(composer.frame().pixel(0, 0), 3);
    EXPECT_EQ(composer.frame().pixel(0, 1), 2);
    EXPECT_FALSE(composer.observe(display, 1999));
    EXPECT_EQ(composer.unshown_until(), 2000u);
    ASSERT_TRUE(composer.observe(display, 2000));
    EXPECT_EQ(composer.frame().pixel(0, 1), 0);

    // Moving the next end: the grid follows from there.
    composer.end_next_frame_at(2300);
    EXPECT_FALSE(composer.observe(display, 2299));
    EXPECT_TRUE(composer.observe(display, 2300));
    EXPECT_FALSE(composer.observe(display, 3299));
    EXPECT_TRUE(composer.observe(display, 3300));
}

}  // namespace
}  // namespace quinzelot
