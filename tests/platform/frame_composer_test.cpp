/*
 * Draws on a Display by hand and checks which pixels reach the composed frame. With
 * FramePersistence, a first finish opens an interval, observe is called after each drawing step,
 * and the next finish fills in the frame and opens the following interval. FrameComposer adds
 * machine time: its observe returns true when a frame has ended, and frame() then holds the
 * picture. Two tests draw at random and compare the result with a slow pixel-by-pixel rule or with
 * a second composer; their seeds are fixed, so a failure comes back on the next run of the same
 * build.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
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
    // At 100,198 this flips 101,198 and then 100, 101 and 102 in row 199. On black the first call
    // gives 0 ^ 15 = 15, and a second call at the same place gives 15 ^ 15 = 0.
    for (const auto& [dx, dy] : {std::pair{1, 0}, {0, 1}, {1, 1}, {2, 1}}) {
        display.set_pixel(x + dx, y + dy, display.pixel(x + dx, y + dy) ^ 15);
    }
}

// Row y's first `count` pixels set to `colour`, each a write of its own.
void paint_row_one_by_one(Display& display, int y, int count, std::uint8_t colour) {
    for (int x = 0; x < count; ++x) {
        display.set_pixel(x, y, colour);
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
    // Every case starts from a black screen. The gun case expects 100,198 and 102,198 to be black
    // because the gun's upper row has only its middle pixel. In the case at 7,7 the pixel holds 4,
    // then 9, then 0, and the frame shows 9: a later colour replaces a mark, but black never does.
    const std::vector<PersistenceCase> cases{
        {"the gun drawn and erased within the frame is in it",
         {gun_drawn, gun_erased, gun_drawn, gun_erased},
         {{101, 198, 15}, {100, 199, 15}, {102, 199, 15}, {100, 198, 0}, {102, 198, 0}}},
        {"a pixel that stays black stays black, a lit one stays lit",
         {[](Display& d) { d.set_pixel(10, 10, 0); }, [](Display& d) { d.set_pixel(11, 10, 4); }},
         {{10, 10, 0}, {11, 10, 4}, {12, 10, 0}}},
        {"a climbing shot leaves the streak of the rows it passed",
         {[](Display& d) { d.set_pixel(50, 198, 10); }, [](Display& d) { d.set_pixel(50, 198, 0); },
          [](Display& d) { d.set_pixel(50, 197, 10); }, [](Display& d) { d.set_pixel(50, 197, 0); },
          [](Display& d) { d.set_pixel(50, 196, 10); }},
         {{50, 198, 10}, {50, 197, 10}, {50, 196, 10}, {50, 195, 0}, {50, 199, 0}}},
        {"a pixel shows the last colour other than the background it held",
         {[](Display& d) { d.set_pixel(7, 7, 4); }, [](Display& d) { d.set_pixel(7, 7, 9); },
          [](Display& d) { d.set_pixel(7, 7, 0); }},
         {{7, 7, 9}}},
        {"a step that writes more spans than the display's log holds",
         {[](Display& d) { paint_row_one_by_one(d, 5, 300, 12); },
          [](Display& d) { paint_row_one_by_one(d, 5, 300, 0); }},
         {{0, 5, 12}, {299, 5, 12}, {300, 5, 0}, {0, 6, 0}}},
    };
    for (const PersistenceCase& c : cases) {
        FramePersistence persistence;
        Display display = pixel_screen();
        Display frame;
        // This frame is not looked at. The call opens the interval on the black screen, so that
        // the marks checked below can come only from the steps.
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
    display.set_pixel(3, 4, 14);
    persistence.observe(display);
    display.set_pixel(3, 4, 0);
    persistence.observe(display);
    // No observe follows this write, so the pixel reaches the frame only because finish also takes
    // in the display as it stands.
    display.set_pixel(8, 9, 2);
    persistence.finish(display, frame);
    EXPECT_EQ(frame.pixel(3, 4), 14);
    EXPECT_EQ(frame.pixel(8, 9), 2);
    // Nothing drawn in the next interval: the erased mark is gone, the standing one stays.
    persistence.observe(display);
    // The new interval began with the screen as the last finish saw it: 3,4 was already black by
    // then, while 8,9 still held 2.
    persistence.finish(display, frame);
    EXPECT_EQ(frame.pixel(3, 4), 0);
    EXPECT_EQ(frame.pixel(8, 9), 2);
}

TEST(FramePersistence, MarksOfAnEarlierPixelScreenDoNotReachTheTextScreenOrBack) {
    FramePersistence persistence;
    Display display = pixel_screen();
    Display frame;
    persistence.finish(display, frame);
    display.set_pixel(1, 1, 5);
    persistence.observe(display);
    // A mode switch clears the screen as a whole.
    display.mode = ScreenMode::text;
    // The 5 at 1,1 was observed before the switch, so it is a mark of the running interval when
    // the mode changes under it.
    display.fill_pixels(0);
    display.cell(1, 1).code = 'Q';
    persistence.observe(display);
    persistence.finish(display, frame);
    EXPECT_EQ(frame.mode, ScreenMode::text);
    EXPECT_EQ(frame.cell(1, 1).code, 'Q');
    display.mode = ScreenMode::pixels;
    display.set_pixel(2, 2, 6);
    persistence.observe(display);
    persistence.finish(display, frame);
    EXPECT_EQ(frame.mode, ScreenMode::pixels);
    // The pixel was cleared at the switch, so a 5 here could only be a mark carried across the
    // text screen.
    EXPECT_EQ(frame.pixel(1, 1), 0);
    EXPECT_EQ(frame.pixel(2, 2), 6);
}

TEST(FramePersistence, SaysWhetherAFrameDiffersFromTheOneBefore) {
    using Step = std::function<void(Display&)>;
    // Drawn at one step and erased at the next, as the idle loop does.
    const auto flash = [](int x) -> std::vector<Step> {
        // The flip is observed twice: the first time the gun is lit, the second time the screen is
        // black again. Only the marks can bring it into the frame.
        const Step flip = [x](Display& d) { flash_gun_at(d, x, 198); };
        return {flip, flip};
    };
    // The entries run in this order on one display and one persistence, so each expectation
    // depends on the entry before it; inserting or moving one changes the others. What counts is
    // the composed picture, not the writes: flashing the gun twice at the same place writes pixels
    // in both frames, yet the second frame equals the first.
    const struct {
        std::string name;
        std::vector<Step> steps;
        bool changed;
    } frames[] = {
        {"the first frame", {}, true},
        {"the gun flashed at 100", flash(100), true},
        {"the gun flashed at 100 again", flash(100), false},
        {"nothing drawn: the gun is gone", {}, true},
        {"nothing drawn again", {}, false},
        {"a pixel set to the colour it had", {[](Display& d) { d.set_pixel(3, 3, 0); }}, false},
        {"the gun flashed at 101", flash(101), true},
        {"nothing drawn: the gun is gone again", {}, true},
        {"a character on the text screen", {[](Display& d) { d.cell(1, 1).code = 'Q'; }}, true},
    };
    FramePersistence persistence;
    Display display = pixel_screen();
    Display frame;
    for (const auto& f : frames) {
        for (const Step& step : f.steps) {
            step(display);
            persistence.observe(display);
        }
        EXPECT_EQ(persistence.finish(display, frame), f.changed) << f.name;
    }
}

TEST(FrameComposer, FramesEndOnTheGridOfIntervalsAndShowWhatTheirIntervalHeld) {
    FrameComposer composer(1000);
    Display display = pixel_screen();
    display.set_pixel(0, 0, 1);
    // The very first observation ends a frame at once, so there is a picture to show from time 0.
    ASSERT_TRUE(composer.observe(display, 0));
    EXPECT_EQ(composer.frame().pixel(0, 0), 1);
    EXPECT_EQ(composer.unshown_until(), std::nullopt);

    display.set_pixel(0, 1, 2);
    EXPECT_FALSE(composer.observe(display, 400));
    display.set_pixel(0, 1, 0);
    display.set_pixel(0, 0, 3);
    EXPECT_FALSE(composer.observe(display, 999));
    // The changes seen at 400 and 999 are not in the frame of time 0, so the answer is the time
    // when the running interval ends.
    EXPECT_EQ(composer.unshown_until(), 1000u);

    // A late step ends the frame at once and keeps the cadence on whole intervals.
    ASSERT_TRUE(composer.observe(display, 1500));
    // The pixel began the interval as 1 and became 3, and the later colour wins. The 2 at 0,1 was
    // already erased at 999 and still shows, as it was seen at 400.
    EXPECT_EQ(composer.frame().pixel(0, 0), 3);
    EXPECT_EQ(composer.frame().pixel(0, 1), 2);
    EXPECT_FALSE(composer.observe(display, 1999));
    // Nothing was drawn since 1500, but that frame still shows the erased mark at 0,1, so the
    // screen differs from it until the next frame. That end is 2000, not 2500: the late step did
    // not shift the grid.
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

// Random drawing for the tests below: a pixel, a span, at times a whole-screen fill or more
// single writes than the display's log holds.
void draw_at_random(Display& display, std::mt19937& random) {
    std::uniform_int_distribution<int> percent(0, 99);
    std::uniform_int_distribution<int> column(0, kPixelWidth - 1);
    std::uniform_int_distribution<int> row(0, kPixelHeight - 1);
    const auto colour = [&] {
        // Black comes up in 40 of 100 draws outright, and in the rest whenever the second number
        // is a multiple of 16 (0, 16, up to 96). Erasing has to be frequent, because marks differ
        // from the plain screen only where something was erased.
        return static_cast<std::uint8_t>(percent(random) < 40 ? 0 : percent(random) % 16);
    };
    // Of 100 calls about 60 write one pixel, 30 a span, 5 fill the screen and 5 write a whole row
    // pixel by pixel.
    const int kind = percent(random);
    if (kind < 60) {
        display.set_pixel(column(random), row(random), colour());
    } else if (kind < 90) {
        const int a = column(random);
        const int b = column(random);
        // The two columns come in either order, so they are sorted first. The end is exclusive:
        // equal columns still write one pixel, and the last column gives kPixelWidth.
        std::ranges::fill(
            display.pixels_for_writing(row(random), std::min(a, b), std::max(a, b) + 1), colour());
    } else if (kind < 95) {
        display.fill_pixels(colour());
    } else {
        paint_row_one_by_one(display, row(random), kPixelWidth, colour());
    }
}

// The rule a frame follows, looked at pixel by pixel at every step.
struct PlainFrameRule {
    PixelGrid marks{};
    void start(const Display& display) { marks = display.pixel_screen(); }
    // Scans the whole screen each time and keeps a mark wherever the pixel is black now. It does
    // not rely on the display's log of writes, so it stays right however many there were.
    void observe(const Display& display) {
        for (std::size_t i = 0; i < marks.size(); ++i) {
            if (display.pixel_screen()[i] != 0) {
                marks[i] = display.pixel_screen()[i];
            }
        }
    }
};

TEST(FramePersistence, FollowsThePlainRuleFrameAfterFrame) {
    std::mt19937 random(1234);
    std::uniform_int_distribution<int> steps_in_frame(0, 12);
    std::uniform_int_distribution<int> writes_in_step(0, 3);
    FramePersistence persistence;
    PlainFrameRule rule;
    Display display = pixel_screen();
    Display frame;
    persistence.finish(display, frame);
    rule.start(display);
    for (int frame_number = 0; frame_number < 300; ++frame_number) {
        for (int step = steps_in_frame(random); step > 0; --step) {
            for (int write = writes_in_step(random); write > 0; --write) {
                draw_at_random(display, random);
            }
            persistence.observe(display);
            rule.observe(display);
        }
        // This write is left for finish to pick up, so the rule needs an observe of its own below
        // before the two are compared. It also gives a frame with zero steps something to show.
        draw_at_random(display, random);
        persistence.finish(display, frame);
        rule.observe(display);
        ASSERT_EQ(frame.pixel_screen(), rule.marks) << "frame " << frame_number;
        // Has to come after the comparison: it drops the old marks and begins the next interval
        // with the screen as it stands, as finish does.
        rule.start(display);
    }
}

TEST(FrameComposer, ComposingFromLaterShowsTheSameFramesOnceItsFirstIntervalEnded) {
    constexpr MachineTime kInterval = 1000;
    FrameComposer always(kInterval);
    FrameComposer later(kInterval);
    later.compose_from(5550);
    std::mt19937 random(99);
    Display display = pixel_screen();
    int frames_compared = 0;
    // 150 does not divide 1000, so many frames end late: the one due at 1000 ends at 1050, while
    // the one due at 3000 is met exactly.
    for (MachineTime now = 0; now <= 20000; now += 150) {
        if (now == 9000) {
            // Composing pauses until 14100 and starts afresh there.
            later.compose_from(14100);
        }
        draw_at_random(display, random);
        const bool always_ended = always.observe(display, now);
        const bool later_ended = later.observe(display, now);
        // Something is drawn at every step, so composing starts at the first frame end at or
        // after the start: 6000 (after 5700), and 14100 (the step that ends a frame itself).
        const bool composing = (now > 6000 && now < 9000) || now > 14100;
        // The frame end at which composing starts gives no frame itself, as the marks of the
        // interval before it were not gathered. That is why 6000 and 14100 are left out of the
        // ranges; 9000 is out because the pause is set before that step is observed.
        EXPECT_EQ(later_ended, always_ended && composing) << now;
        if (later_ended) {
            ASSERT_EQ(later.frame().pixel_screen(), always.frame().pixel_screen()) << now;
            ++frames_compared;
        }
    }
    // The frames end at 7050 and 8100 before the pause, and at 15000, 16050, 17100, 18000 and
    // 19050 after it. The count makes sure that the comparison above really ran.
    EXPECT_EQ(frames_compared, 7);
}

}  // namespace
}  // namespace quinzelot
