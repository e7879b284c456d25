/*
 * Tests the steps that turn host input into game input: scancodes into PC keys, window points into
 * game pixels, and pushed events into an ordered queue. The geometry tests chain in the same way
 * as the code they check: a window size gives a picture rectangle, and that rectangle then decides
 * which game pixel lies under a point. They are pure tables of numbers, while the last queue test
 * uses real threads and short sleeps.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <thread>

#include "platform/sdl/input_queue.h"
#include "platform/sdl/picture_geometry.h"
#include "platform/sdl/testing/test_hooks.h"

namespace quinzelot {
namespace {

using sdl_testing::pc_key_of_scancode_named;

// Two host keys, "\" and "#", are expected to give the same PC key, backslash. The test below
// relies on that being the shared place.
TEST(SdlKeyMap, HostKeysMapToThePcKeyInTheirPlace) {
    const struct {
        const char* name;
        PcKey key;
    } cases[] = {
        {"A", PcKey::a},
        {"Z", PcKey::z},
        {"1", PcKey::digit1},
        {"0", PcKey::digit0},
        {"Return", PcKey::enter},
        {"Escape", PcKey::esc},
        {"Backspace", PcKey::backspace},
        {"Tab", PcKey::tab},
        {"Space", PcKey::space},
        {"'", PcKey::apostrophe},
        {"`", PcKey::grave},
        {"\\", PcKey::backslash},
        {"#", PcKey::backslash},
        {"Left Shift", PcKey::left_shift},
        {"Right Shift", PcKey::right_shift},
        {"Left Ctrl", PcKey::left_ctrl},
        {"Right Ctrl", PcKey::right_ctrl},
        {"Left Alt", PcKey::left_alt},
        {"Right Alt", PcKey::right_alt},
        {"F1", PcKey::f1},
        {"F10", PcKey::f10},
        {"F11", PcKey::f11},
        {"F12", PcKey::f12},
        {"Up", PcKey::up},
        {"Left", PcKey::left},
        {"PageDown", PcKey::page_down},
        {"Insert", PcKey::insert},
        {"Delete", PcKey::del},
        {"Pause", PcKey::pause},
        {"PrintScreen", PcKey::print_screen},
        {"Numlock", PcKey::num_lock},
        {"Keypad 8", PcKey::keypad_8},
        {"Keypad .", PcKey::keypad_period},
        {"Keypad Enter", PcKey::keypad_enter},
        {"Keypad /", PcKey::keypad_divide},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pc_key_of_scancode_named(c.name), c.key) << c.name;
    }
}

TEST(SdlKeyMap, EveryPcKeyHasAHostKeyAndOnlyTheBackslashPlaceIsShared) {
    std::vector<PcKey> keys = sdl_testing::pc_keys_of_all_scancodes();
    std::sort(keys.begin(), keys.end());
    // Sorting has put equal keys side by side, so this finds the first key, in enum order, that
    // more than one scancode maps to.
    const auto duplicate = std::adjacent_find(keys.begin(), keys.end());
    ASSERT_NE(duplicate, keys.end());
    EXPECT_EQ(*duplicate, PcKey::backslash);
    // After the repeats are cut, the count of distinct keys must equal the value of pause plus
    // one. That works as a completeness check as long as the enum runs from 0 without gaps and
    // pause stays its last key; a key added after pause must replace it here.
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    EXPECT_EQ(keys.size(), static_cast<std::size_t>(PcKey::pause) + 1);
}

TEST(SdlKeyMap, KeysThePcLacksMapToNothing) {
    for (const char* name : {"Left GUI", "Right GUI", "Application", "AudioPlay", "Keypad ="}) {
        EXPECT_EQ(pc_key_of_scancode_named(name), std::nullopt) << name;
    }
}

// The tighter side sets the size and the rest is split into two bars. At 800 x 480 the height
// allows 480 * 4 / 3 = 640 across, leaving 160, so x is 80. At 321 x 241 the width allows 321 * 3
// / 4 = 240.75 rows, cut to 240, and the one spare row halves to an offset of 0.
TEST(PictureGeometry, ThePictureIsTheLargestCentred4To3Rectangle) {
    const struct {
        Size window;
        Rect picture;
    } cases[] = {
        {{640, 480}, {0, 0, 640, 480}},  {{800, 480}, {80, 0, 640, 480}},
        {{640, 600}, {0, 60, 640, 480}}, {{1920, 1080}, {240, 0, 1440, 1080}},
        {{321, 241}, {0, 0, 321, 240}},  {{0, 0}, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(picture_rect(c.window), c.picture) << c.window.width << " x " << c.window.height;
    }
}

// A game image of 320 x 200 is scaled by whole numbers that may differ across and down. At 3840 x
// 2160 the scales are 9 and 10, giving 2880 x 2000 with bars of 480 and 80. The scale does not
// drop below 1, so in a 300 x 150 window the picture overhangs: (300 - 320) / 2 = -10 and (150 -
// 200) / 2 = -25.
TEST(PictureGeometry, WholePixelScalingKeepsEveryGamePixelTheSameSizeNear4To3) {
    const struct {
        Size window;
        Rect picture;
    } cases[] = {
        // 4 x 5 screen pixels a game pixel; 5 x 6 is exactly 4:3.
        {{1920, 1080}, {320, 40, 1280, 1000}},
        {{1600, 1200}, {0, 0, 1600, 1200}},
        {{1280, 1024}, {0, 12, 1280, 1000}},
        {{3840, 2160}, {480, 80, 2880, 2000}},
        // No whole scale near 4:3 fits: square pixels at the largest scale.
        {{640, 480}, {0, 40, 640, 400}},
        {{300, 150}, {-10, -25, 320, 200}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(picture_rect(c.window, Scaling::whole_pixels), c.picture)
            << c.window.width << " x " << c.window.height;
    }
    // The text screen's 640 x 200 image: its pixels are half as wide, so the scales differ.
    EXPECT_EQ(picture_rect({1920, 1080}, Scaling::whole_pixels, {640, 200}),
              (Rect{320, 40, 1280, 1000}));
    // With 640 pixels across, 1600 would need a scale of 2.5, so the picture stays at 2 x 5 here,
    // while the 320-pixel image below reaches 5 x 6 in the same window.
    EXPECT_EQ(picture_rect({1920, 1200}, Scaling::whole_pixels, {640, 200}),
              (Rect{320, 100, 1280, 1000}));
    EXPECT_EQ(picture_rect({1920, 1200}, Scaling::whole_pixels), (Rect{160, 0, 1600, 1200}));
}

TEST(PictureGeometry, WindowPointsMapToRendererPixelsOnHiDpiDisplays) {
    const Size points{640, 480};
    EXPECT_EQ(renderer_pixel_at(0, 0, points, points).x, 0);
    EXPECT_EQ(renderer_pixel_at(639, 479, points, points).y, 479);
    // With two renderer pixels to a point, the result is the one just past the point's middle: 2 *
    // 320 + 1 = 641. The last point, 639, gives 1279, still inside the 1280 pixels.
    const Size twice{1280, 960};
    for (const auto& [x, y, px, py] : {std::array{0, 0, 1, 1}, std::array{320, 240, 641, 481},
                                       std::array{639, 479, 1279, 959}}) {
        const PixelPoint pixel = renderer_pixel_at(x, y, points, twice);
        EXPECT_EQ(pixel.x, px) << x;
        EXPECT_EQ(pixel.y, py) << y;
    }
    // A window of no size gives no ratio to scale by, so the point comes back unchanged.
    EXPECT_EQ(renderer_pixel_at(5, 6, {0, 0}, twice).x, 5);
}

// The picture's offset is taken off first, then the point is scaled down and cut to a whole pixel.
// Here a game pixel is 2 screen pixels wide and 2.4 high, so y = 2 is still row 0 (2 * 200 / 480 =
// 0.83) and y = 3 is row 1 (1.25).
TEST(PictureGeometry, PointsMapToTheGamePixelUnderThemClampedToThePicture) {
    const Rect picture{80, 0, 640, 480};  // an 800 x 480 window
    const struct {
        int x, y;
        MouseState pixel;
    } cases[] = {
        {80, 0, {0, 0, 0}},
        {81, 2, {0, 0, 0}},
        {82, 3, {1, 1, 0}},
        {719, 479, {319, 199, 0}},
        {400, 240, {160, 100, 0}},
        // In the bars and outside the window: the nearest pixel on the picture's edge.
        {0, 240, {0, 100, 0}},
        {79, 240, {0, 100, 0}},
        {720, 240, {319, 100, 0}},
        {-500, -500, {0, 0, 0}},
        {5000, 5000, {319, 199, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(game_pixel_at(c.x, c.y, picture, 0), c.pixel) << c.x << ", " << c.y;
    }
    // The buttons pass through untouched beside the position.
    EXPECT_EQ(game_pixel_at(400, 240, picture, 5), (MouseState{160, 100, 5}));
    // An empty picture must give pixel 0, 0, as there is no size to divide by.
    EXPECT_EQ(game_pixel_at(3, 3, Rect{0, 0, 0, 0}, 0), (MouseState{0, 0, 0}));
}

// A scale of 0 asks for the largest that fits, and the result carries the scale really used. In
// 1856 x 1016 fill stops at 4, since 5 needs 1200 rows. For whole pixels, scale 3 gives 3 * 6 / 5
// = 3.6, rounded to 4 rows a pixel, so 960 x 800. Scale 1 is the floor, even on a desktop of 100 x
// 100.
TEST(PictureGeometry, TheWindowFitsTheDesktopAtAWholeScale) {
    const struct {
        int scale;
        Size desktop;
        Scaling scaling;
        WindowSize window;
    } cases[] = {
        {3, {1856, 1016}, Scaling::fill, {{960, 720}, 3}},
        {0, {1856, 1016}, Scaling::fill, {{1280, 960}, 4}},
        {0, {2496, 1376}, Scaling::fill, {{1600, 1200}, 5}},
        {0, {100, 100}, Scaling::fill, {{320, 240}, 1}},
        // Too large for the desktop: the largest that fits.
        {5, {1856, 1016}, Scaling::fill, {{1280, 960}, 4}},
        {3, {100, 100}, Scaling::fill, {{320, 240}, 1}},
        // Whole pixels: the window is the picture, the shape nearest 4:3 (down 6/5 of across,
        // rounded), and the picture drawn in it fills it.
        {1, {1856, 1016}, Scaling::whole_pixels, {{320, 200}, 1}},
        {2, {1856, 1016}, Scaling::whole_pixels, {{640, 400}, 2}},
        {3, {1856, 1016}, Scaling::whole_pixels, {{960, 800}, 3}},
        {4, {1856, 1016}, Scaling::whole_pixels, {{1280, 1000}, 4}},
        {0, {1856, 1016}, Scaling::whole_pixels, {{1280, 1000}, 4}},
        {0, {2496, 1376}, Scaling::whole_pixels, {{1600, 1200}, 5}},
        {6, {2496, 1376}, Scaling::whole_pixels, {{1600, 1200}, 5}},
        {0, {3776, 2096}, Scaling::whole_pixels, {{2560, 2000}, 8}},
    };
    for (const auto& c : cases) {
        const WindowSize window = window_size_for(c.scale, c.desktop, c.scaling);
        EXPECT_EQ(window, c.window) << c.scale << " in " << c.desktop.width;
        if (c.scaling == Scaling::whole_pixels) {
            // Ties the two functions together: a window sized for whole pixels must come back from
            // picture_rect without bars, so their rounding has to agree.
            EXPECT_EQ(picture_rect(window.size, c.scaling),
                      (Rect{0, 0, window.size.width, window.size.height}))
                << c.scale << " in " << c.desktop.width;
        }
    }
}

// A new state replaces the newest waiting one only if that is a pointer state with the same
// buttons. The key between b and c stays in its place, so what is left is b, key, d, b.
TEST(InputQueue, PointerMotionIsCoalescedButNotButtonChangesAndKeysKeptInOrder) {
    const MouseState a{1, 2, 0};
    const MouseState b{3, 4, 0};
    const MouseState c{3, 4, 1};
    const MouseState d{5, 6, 1};
    const KeyEvent key{.make_code = 0x1E};
    InputQueue queue;
    queue.push_mouse(a);
    queue.push_mouse(a);  // unchanged: dropped
    queue.push_mouse(b);  // replaces a, which was not taken
    queue.push_key(key);
    queue.push_mouse(c);  // a press: kept
    queue.push_mouse(d);  // motion with the button held: replaces c
    queue.push_mouse(b);  // the release: kept
    EXPECT_EQ(queue.pop(), InputEvent(b));
    EXPECT_EQ(queue.pop(), InputEvent(key));
    EXPECT_EQ(queue.pop(), InputEvent(d));
    EXPECT_EQ(queue.pop(), InputEvent(b));
    EXPECT_EQ(queue.pop(), std::nullopt);
    // The queue is empty here, so the repeat can only be recognised by remembering the last state
    // after it was popped.
    queue.push_mouse(b);  // the state taken last: nothing new
    EXPECT_EQ(queue.pop(), std::nullopt);
    queue.push_mouse(a);
    EXPECT_EQ(queue.pop(), InputEvent(a));
}

TEST(InputQueue, AThousandPointerMovesBeforeTheGameLooksLeaveOneState) {
    InputQueue queue;
    for (std::int16_t x = 0; x < 1000; ++x) {
        queue.push_mouse(MouseState{static_cast<std::int16_t>(x % 320), 7, 0});
    }
    // 999 % 320 is 39, the last position pushed; the 999 before it were replaced while still
    // waiting.
    EXPECT_EQ(queue.pop(), InputEvent(MouseState{999 % 320, 7, 0}));
    EXPECT_EQ(queue.pop(), std::nullopt);
}

TEST(InputQueue, AWaitEndsWhenInputArrivesOrTheRunStops) {
    // An hour is far beyond any test run, so a wait that misses its wake-up shows as a hang and
    // cannot pass by timing out.
    const auto far_deadline = InputQueue::Clock::now() + std::chrono::hours(1);
    InputQueue queue;
    // The sleep gives the main thread time to be inside the wait before the key comes. The lambda
    // holds the queue by reference, so the thread must be joined while the queue still exists.
    std::thread typist([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        queue.push_key(KeyEvent{});
    });
    queue.wait_until(far_deadline, WakeOn::input_or_stop);
    typist.join();
    EXPECT_TRUE(queue.pop().has_value());

    // Input does not end a wait that only a stop may end.
    std::thread host([&] {
        queue.push_key(KeyEvent{});
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        queue.request_stop();
    });
    queue.wait_until(far_deadline, WakeOn::stop);
    host.join();
    EXPECT_TRUE(queue.stop_requested());
    // Once stopped, no wait blocks.
    queue.wait_until(far_deadline, WakeOn::input_or_stop);
}

}  // namespace
}  // namespace quinzelot
