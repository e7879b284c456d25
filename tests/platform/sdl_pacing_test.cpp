#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/host/clip_capture.h"
#include "platform/host/machine_clock.h"
#include "platform/sdl/window_platform.h"

namespace quinzelot {
namespace {

using Clock = MachineClock::Clock;
using std::chrono::microseconds;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;

constexpr MachineTime kOneSecond = kTimerHz;
constexpr MachineTime kFrame = kTimerHz / 60;

TEST(MachineClock, MachineTimeFallsAtStartPlusItsDurationEvenAfterDays) {
    const Clock::time_point start{std::chrono::seconds(1000)};
    const MachineClock clock(start);
    EXPECT_EQ(clock.wall_time_of(0), start);
    EXPECT_EQ(clock.wall_time_of(kTimerHz), start + std::chrono::seconds(1));
    EXPECT_EQ(clock.wall_time_of(1), start + std::chrono::nanoseconds(838));
    const MachineTime three_days = 3 * 24 * 3600 * kTimerHz + 12345;
    EXPECT_EQ(
        clock.wall_time_of(three_days) - start,
        std::chrono::hours(72) + std::chrono::nanoseconds(12345ull * 1'000'000'000 / kTimerHz));
    for (const MachineTime t : {MachineTime{0}, MachineTime{1}, kFrame, three_days}) {
        // A clock is 838 ns: the round trip loses at most the part of one clock.
        const MachineTime back = clock.machine_time_at(clock.wall_time_of(t));
        EXPECT_LE(t - back, 1u) << t;
    }
    EXPECT_EQ(clock.machine_time_at(start - std::chrono::seconds(5)), 0u);
}

TEST(MachineClock, OnlyALongStallMovesTheAnchor) {
    const Clock::time_point start{std::chrono::seconds(1000)};
    MachineClock clock(start);
    // 100 ms behind: machine time catches up by running unpaced; nothing moves.
    clock.rebase_if_far_behind(kOneSecond, start + milliseconds(1100));
    EXPECT_EQ(clock.wall_time_of(kOneSecond), start + std::chrono::seconds(1));
    // 400 ms behind: this machine time now falls at this wall time.
    clock.rebase_if_far_behind(kOneSecond, start + milliseconds(1400));
    EXPECT_EQ(clock.wall_time_of(kOneSecond), start + milliseconds(1400));
    EXPECT_EQ(clock.wall_time_of(2 * kOneSecond), start + milliseconds(2400));
}

class WindowPlatformTest : public ::testing::Test {
  protected:
    InputQueue input;
    SharedFrame frames;
    WindowPlatform platform{input, frames, kFrame};
};

// Busy polling for 200 ms of machine time, drawing a changing frame at every step, drawing the
// same frame over and over (a gun flashed in place), or drawing nothing as a game that polls for
// a key: machine time runs ahead of the wall clock by at most 8 ms, and a game whose frames
// change reaches the end of each frame at most 1 ms before its wall time, so that input that
// comes until then is answered in it. The platform's clock starts when it is made, so the wall
// clock is read before that: read after, it would miss the time a loaded machine takes to make
// the platform and attach the display, which the platform has counted.
TEST(WindowPlatformPacing, MachineTimeRunsAheadOfTheWallClockOnlyByItsMargin) {
    enum class Drawing { changing, same, none };
    for (const Drawing drawing : {Drawing::changing, Drawing::same, Drawing::none}) {
        SCOPED_TRACE(static_cast<int>(drawing));
        const auto started = Clock::now();
        InputQueue input;
        SharedFrame frames;
        WindowPlatform platform{input, frames, kFrame};
        Display display;
        platform.attach_display(display);
        for (MachineTime now = 0; now <= kOneSecond / 5; now += 100) {
            if (drawing == Drawing::changing) {
                display.set_pixel(static_cast<int>(now / kFrame % kPixelWidth), 0, 1);
            } else if (drawing == Drawing::same) {
                display.set_pixel(0, 0, display.pixel(0, 0) ^ 1);
            }
            if (drawing == Drawing::changing && now % kFrame < 100 && now > 0) {
                // This step ends a frame; a step is 100 clocks, the wall clock read every 119.
                const auto frame_end = nanoseconds(now * 1'000'000'000 / kTimerHz);
                EXPECT_GE(Clock::now() - started, frame_end - microseconds(1300)) << now;
            }
            platform.advance(now);
        }
        EXPECT_GE(Clock::now() - started, milliseconds(191));
    }
}

// What the machine takes at one step: every event until the platform has no more for now.
// The machine decides what a step takes (a change of the buttons ends it); the window hands on
// every pointer state it was given, in order, none coalesced away.
TEST_F(WindowPlatformTest, EveryPointerStateOfAClickIsHandedOnInOrder) {
    const MouseState moved{10, 20, 0};
    const MouseState pressed{11, 20, 1};
    const MouseState released{11, 20, 0};
    input.push_mouse(moved);
    input.push_mouse(pressed);
    input.push_mouse(released);
    std::vector<InputEvent> taken;
    while (std::optional<InputEvent> event = platform.poll_input(0)) {
        taken.push_back(*event);
    }
    EXPECT_EQ(taken, (std::vector<InputEvent>{moved, pressed, released}));
}

TEST_F(WindowPlatformTest, AWaitEndsWhenInputArrivesAndReturnsTheTimeOfArrival) {
    std::thread typist([&] {
        std::this_thread::sleep_for(milliseconds(50));
        input.push_key(KeyEvent{.make_code = 0x1E});
    });
    const MachineTime woke = platform.wait(0, 3600 * kOneSecond);
    typist.join();
    EXPECT_GE(woke, kOneSecond * 45 / 1000);
    EXPECT_LT(woke, 3600 * kOneSecond);
    platform.advance(woke);
    EXPECT_EQ(platform.poll_input(woke), InputEvent(KeyEvent{.make_code = 0x1E}));
    EXPECT_EQ(platform.poll_input(woke), std::nullopt);
}

TEST_F(WindowPlatformTest, AnIdleGameComesBackToShowItsLastDrawing) {
    Display display;
    Display shown;
    platform.attach_display(display);
    ASSERT_TRUE(frames.take_newer(shown));
    display.set_pixel(5, 5, 9);
    platform.advance(100);
    EXPECT_FALSE(frames.take_newer(shown));
    const MachineTime back = platform.wait(100, 10 * kOneSecond);
    EXPECT_LE(back, kFrame);
    platform.advance(back);
    ASSERT_TRUE(frames.take_newer(shown));
    EXPECT_EQ(shown.pixel(5, 5), 9);
}

// A window platform made for one try at input taken after the game has ended the frame of the
// window's coming present, due 80 ms after it was made: after the game has been still for 50 ms,
// so that it runs up to 8 ms ahead of the wall clock.
struct ShortFrameTry {
    Clock::time_point started = Clock::now();
    InputQueue input;
    SharedFrame frames;
    WindowPlatform platform{input, frames, kFrame};

    // Runs the game to just past the end of the frame of the present and hands it input there,
    // while the present is still to come. Returns the machine time reached, or nullopt where the
    // wall clock came near the present (a loaded machine stalled the test): the input may have
    // come too late for a short frame.
    std::optional<MachineTime> input_after_the_frame_of_present() {
        const auto due = started + milliseconds(80);
        frames.want_next_frame_by(due);
        const MachineTime due_clocks =
            static_cast<MachineTime>(
                std::chrono::duration_cast<nanoseconds>(due - started).count()) *
            kTimerHz / 1'000'000'000;
        MachineTime now = 0;
        for (; now < due_clocks + 200; now += 100) {
            platform.advance(now);
        }
        if (Clock::now() > due - milliseconds(2)) {
            return std::nullopt;
        }
        input.push_mouse(MouseState{100, 100, 0});
        if (!platform.poll_input(now) || Clock::now() >= due) {
            return std::nullopt;
        }
        return now;
    }
};

// Input taken after the game, running ahead of the wall clock, has ended the frame of the
// window's coming present, while that present is still to come: the answer is in a short frame
// published at once, not in the next frame a refresh later. The wall clock only guards each
// attempt: one that finds the due time near (a loaded machine stalled the test) starts again.
TEST(WindowPlatformFrames, InputTakenAfterTheComingFrameEndedIsAnsweredInAShortFrame) {
    bool tried = false;
    for (int attempt = 0; attempt < 50 && !tried; ++attempt) {
        ShortFrameTry run;
        Display display;
        display.mode = ScreenMode::pixels;
        run.platform.attach_display(display);
        Display shown;
        run.frames.take_newer(shown);
        std::optional<MachineTime> now = run.input_after_the_frame_of_present();
        ASSERT_FALSE(run.frames.take_newer(shown)) << "the frame of the present showed nothing new";
        if (!now) {
            continue;
        }
        tried = true;
        display.set_pixel(7, 7, 12);
        for (const MachineTime answered = *now + kTimerHz / 2000; *now <= answered; *now += 100) {
            run.platform.advance(*now);
        }
        ASSERT_TRUE(run.frames.take_newer(shown));
        EXPECT_EQ(shown.pixel(7, 7), 12);
    }
    EXPECT_TRUE(tried) << "every attempt found the present's due time passed";
}

// What a clip was given: each frame's place and its pixel (7, 7).
class PlacesOfFrames : public ClipSink {
  public:
    explicit PlacesOfFrames(std::vector<std::pair<std::int64_t, int>>& given) : m_given(given) {}
    void frame(const Display& shown, std::int64_t index) override {
        m_given.emplace_back(index, shown.pixel(7, 7));
    }
    void sound(std::span<const std::int16_t>) override {}
    std::optional<std::string> finish(std::int64_t) override { return std::nullopt; }
    std::optional<std::string> failure() const override { return std::nullopt; }

  private:
    std::vector<std::pair<std::int64_t, int>>& m_given;
};

// The present shows the short frame instead of the frame before it, which changed too: a clip
// captured meanwhile holds the short frame in that frame's place, as the window showed it, and
// leaves out nothing that was shown.
TEST(WindowPlatformFrames, AClipHoldsTheShortFrameInThePlaceOfTheFrameItReplaced) {
    bool tried = false;
    for (int attempt = 0; attempt < 50 && !tried; ++attempt) {
        ShortFrameTry run;
        std::string told;
        std::vector<std::pair<std::int64_t, int>> given;
        ClipCapture capture(kFrame, [&told](const std::string& line) { told += line; });
        run.platform.attach_capture(capture);
        ASSERT_TRUE(capture.start(std::make_unique<PlacesOfFrames>(given), "x.webm"));
        Display display;
        display.mode = ScreenMode::pixels;
        run.platform.attach_display(display);
        // The frame of the present changed: it shows pixel (7, 7) as 3.
        display.set_pixel(7, 7, 3);
        std::optional<MachineTime> now = run.input_after_the_frame_of_present();
        if (!now) {
            continue;
        }
        tried = true;
        display.set_pixel(7, 7, 12);
        // Past the short frame, a frame more, and one that ends the clip.
        for (const MachineTime until = *now + 2 * kFrame; *now <= until; *now += 100) {
            run.platform.advance(*now);
        }
        capture.stop();
        display.set_pixel(7, 7, 20);
        for (const MachineTime until = *now + 2 * kFrame; *now <= until; *now += 100) {
            run.platform.advance(*now);
        }
        capture.wait_until_written();
        ASSERT_GE(given.size(), 2U);
        const auto answer = std::find_if(given.begin(), given.end(),
                                         [](const auto& frame) { return frame.second == 12; });
        ASSERT_NE(answer, given.end());
        ASSERT_NE(answer, given.begin());
        EXPECT_EQ(std::prev(answer)->second, 3);
        EXPECT_EQ(std::prev(answer)->first, answer->first) << "the short frame takes its place";
        EXPECT_EQ(told.find("left out"), std::string::npos) << told;
    }
    EXPECT_TRUE(tried) << "every attempt found the present's due time passed";
}

// Ctrl+F8 while the screen stands still (a prompt): the clip begins and ends within a frame of
// each press, not at the next change of the screen.
TEST_F(WindowPlatformTest, AClipOfAStillScreenEndsAtTheFrameAfterTheStop) {
    std::string told;
    std::vector<std::pair<std::int64_t, int>> given;
    ClipCapture capture(kFrame, [&told](const std::string& line) { told += line; });
    platform.attach_capture(capture);
    Display display;
    platform.attach_display(display);
    MachineTime now = 0;
    const auto run_frames = [&](MachineTime frames_run) {
        for (const MachineTime until = now + frames_run * kFrame; now < until; now += 100) {
            platform.advance(now);
        }
    };
    ASSERT_TRUE(capture.start(std::make_unique<PlacesOfFrames>(given), "x.webm"));
    run_frames(30);
    capture.stop();
    run_frames(2);
    for (int waited_ms = 0; capture.writing() && waited_ms < 60'000; ++waited_ms) {
        std::this_thread::sleep_for(milliseconds(1));
    }
    // From the frame that ends one frame in to the one the stop comes in, 30 frames in.
    EXPECT_EQ(told, "saved the video x.webm (29 frames, 0.5 s)");
    EXPECT_EQ(given.size(), 1U) << "one picture, held";
}

TEST_F(WindowPlatformTest, AStopThrowsHostStopOnceThenTheEndStepsRunUnpaced) {
    std::thread host([&] {
        std::this_thread::sleep_for(milliseconds(20));
        input.request_stop();
    });
    MachineTime now = 0;
    bool stopped = false;
    try {
        for (;;) {
            now = platform.wait(now, now + kOneSecond);
            platform.advance(now);
            platform.poll_input(now);
        }
    } catch (const HostStop& stop) {
        stopped = true;
        EXPECT_EQ(stop.exit_status, 0);
    }
    host.join();
    EXPECT_TRUE(stopped);
    input.push_key(KeyEvent{});
    // An hour of machine time would take an hour if it were still paced.
    EXPECT_NO_THROW(platform.advance(now + 3600 * kOneSecond));
    EXPECT_EQ(platform.poll_input(now), std::nullopt);
    EXPECT_THROW(platform.wait(now, now + kOneSecond), HostStop);
}

TEST_F(WindowPlatformTest, TheTimeOfDayIsAPlausibleLocalTime) {
    EXPECT_LT(platform.start_time_of_day_hundredths(), 24u * 3600u * 100u);
    EXPECT_TRUE(platform.console_is_interactive());
}

}  // namespace
}  // namespace quinzelot
