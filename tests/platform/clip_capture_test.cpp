// The window's clip capture: frames by their machine time, the sound from the first frame with
// the note that already sounds, a failing clip or a slow encoder stopping it with one line, and
// the game thread never held back.
#include "platform/host/clip_capture.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <thread>

#include "platform/host/frame_composer.h"

namespace quinzelot {
namespace {

constexpr MachineTime kFrame = frame_interval_at(60);

// What the capture gave the clip. Frames carry their number in the first pixel.
struct Given {
    std::vector<std::pair<std::int64_t, int>> frames;  // index, frame number
    std::vector<std::int16_t> samples;
    std::optional<std::int64_t> finished_at;
};

class FakeClip : public ClipSink {
  public:
    FakeClip(Given& given, int fail_after_frames = -1)
        : m_given(given), m_fail_after(fail_after_frames) {}
    void frame(const Display& shown, std::int64_t index) override {
        if (m_gate != nullptr) {
            m_gate->wait();
        }
        m_given.frames.emplace_back(index, shown.pixel(0, 0) | shown.pixel(1, 0) << 8);
        if (static_cast<int>(m_given.frames.size()) == m_fail_after) {
            m_failure = "cannot write the video x.webm: No space left on device";
        }
    }
    void sound(std::span<const std::int16_t> samples) override {
        m_given.samples.insert(m_given.samples.end(), samples.begin(), samples.end());
    }
    std::optional<std::string> finish(std::int64_t last_index) override {
        m_given.finished_at = last_index;
        return m_failure;
    }
    std::optional<std::string> failure() const override { return m_failure; }

    // Frames wait for the gate to open: an encoder that cannot keep up.
    struct Gate {
        std::mutex mutex;
        std::condition_variable opened_changed;
        bool opened = false;
        void wait() {
            std::unique_lock lock(mutex);
            opened_changed.wait(lock, [this] { return opened; });
        }
        void open() {
            {
                const std::lock_guard lock(mutex);
                opened = true;
            }
            opened_changed.notify_all();
        }
    };
    Gate* m_gate = nullptr;

  private:
    Given& m_given;
    int m_fail_after;
    std::optional<std::string> m_failure;
};

// The lines the capture tells, each ended by a newline, as its thread tells them.
class Lines {
  public:
    ClipCapture::Tell tell() {
        return [this](const std::string& line) {
            const std::lock_guard lock(m_mutex);
            m_text += line + "\n";
        };
    }
    std::string text() {
        const std::lock_guard lock(m_mutex);
        return m_text;
    }

  private:
    std::mutex m_mutex;
    std::string m_text;
};

Display numbered(int number) {
    Display display;
    display.mode = ScreenMode::pixels;
    display.set_pixel(0, 0, static_cast<std::uint8_t>(number & 0xff));
    display.set_pixel(1, 0, static_cast<std::uint8_t>(number >> 8));
    return display;
}

TEST(ClipCapture, FramesTakeTheirPlacesByTimeAndTheSoundStartsWithTheClip) {
    struct Case {
        const char* name;
        MachineTime jitter;  // each frame's time off the grid by up to this much
    };
    for (const Case& c : {Case{"even", 0}, Case{"uneven", kFrame / 3}}) {
        SCOPED_TRACE(c.name);
        Lines messages;
        Given given;
        {
            ClipCapture capture(kFrame, messages.tell());
            // A note sounds before the clip starts, and goes on in it.
            capture.note(kFrame / 2, 1193);
            capture.frame(numbered(999), kFrame);  // before the start: not in the clip
            ASSERT_TRUE(capture.start(std::make_unique<FakeClip>(given), "x.webm"));
            EXPECT_TRUE(capture.capturing());
            std::mt19937 random(7);
            std::uniform_int_distribution<MachineTime> off(0, c.jitter);
            const MachineTime start = 300 * kFrame;
            // Fewer than may wait for the encoder, however slow the worker is to start.
            constexpr int kFrames = 90;
            // As on the game thread, in the order of machine time: the loudspeaker falls silent
            // after 45 frames.
            for (int i = 0; i < kFrames; ++i) {
                if (i == 45) {
                    capture.off(start + 45 * kFrame);
                }
                capture.frame(numbered(i), start + i * kFrame + (i == 0 ? 0 : off(random)));
            }
            capture.stop();
            capture.frame(numbered(kFrames), start + kFrames * kFrame);
            capture.wait_until_written();
            EXPECT_FALSE(capture.capturing());
        }
        EXPECT_EQ(messages.text(), "saved the video x.webm (90 frames, 1.5 s)\n");
        ASSERT_EQ(given.frames.size(), 90u);
        for (std::size_t i = 0; i < given.frames.size(); ++i) {
            EXPECT_EQ(given.frames[i].second, static_cast<int>(i)) << "every frame, in order";
            EXPECT_EQ(given.frames[i].first, static_cast<std::int64_t>(i)) << "at its place";
        }
        // The clip ends with the last frame before the stop: as many frames as the line says.
        ASSERT_TRUE(given.finished_at);
        EXPECT_EQ(*given.finished_at, 89);
        // A second and a half of sound and the lookahead: the note from the first sample,
        // silence after the off at 0.75 s.
        const std::size_t second = 48000;
        EXPECT_NEAR(static_cast<double>(given.samples.size()), 1.5 * second, 0.01 * second);
        const auto loud = [&](std::size_t from, std::size_t to) {
            int peak = 0;
            for (std::size_t i = from; i < to && i < given.samples.size(); ++i) {
                peak = std::max(peak, std::abs(int{given.samples[i]}));
            }
            return peak;
        };
        EXPECT_GT(loud(0, 480), 1000);
        const std::size_t off = 3 * second / 4;
        EXPECT_GT(loud(off - 4800, off - 480), 1000);
        EXPECT_LT(loud(off + 4800, 3 * second / 2 - 4800), 10);
    }
}

TEST(ClipCapture, FramesFasterThanTheClipGiveWayAndKeepInStepWithTheSound) {
    // A display refreshed 120 times a second: not quite a second of frames, fewer than may wait.
    Lines messages;
    Given given;
    {
        ClipCapture capture(kFrame, messages.tell());
        ASSERT_TRUE(capture.start(std::make_unique<FakeClip>(given), "x.webm"));
        for (int i = 0; i < 99; ++i) {
            capture.frame(numbered(i), i * kFrame / 2);
        }
        capture.stop();
        capture.frame(numbered(99), 99 * kFrame / 2);
        capture.wait_until_written();
    }
    ASSERT_FALSE(given.frames.empty());
    // Never more than a frame ahead of the frame's own time, and the last frame shown last.
    EXPECT_LE(given.frames.back().first, 50);
    EXPECT_GE(given.frames.back().first, 49);
    EXPECT_EQ(given.frames.back().second, 98);
    const std::string line = messages.text();
    EXPECT_TRUE(line.starts_with("saved the video x.webm (5")) << line;
    EXPECT_NE(line.find(" frames left out: the window showed more than 60 a second)\n"),
              std::string::npos)
        << line;
}

// The window's short frame that answers input comes with the time of the frame before it, which
// the present then never shows: it takes that frame's place, the frames after it keep theirs,
// and nothing shown is left out.
TEST(ClipCapture, AFrameShownAtTheTimeOfTheOneBeforeTakesItsPlace) {
    Lines messages;
    Given given;
    {
        ClipCapture capture(kFrame, messages.tell());
        ASSERT_TRUE(capture.start(std::make_unique<FakeClip>(given), "x.webm"));
        int number = 0;
        for (int i = 0; i < 30; ++i) {
            capture.frame(numbered(number++), i * kFrame);
            if (i % 5 == 2) {
                capture.frame(numbered(number++), i * kFrame);
            }
        }
        capture.stop();
        capture.frame(numbered(number), 30 * kFrame);
        capture.wait_until_written();
    }
    EXPECT_EQ(messages.text(), "saved the video x.webm (30 frames, 0.5 s)\n");
    std::map<std::int64_t, int> shown;  // the last frame given for each place
    for (const auto& [index, number] : given.frames) {
        shown[index] = number;
    }
    std::map<std::int64_t, int> expected;
    for (int i = 0, number = 0; i < 30; ++i, ++number) {
        number += i % 5 == 2 ? 1 : 0;
        expected[i] = number;
    }
    EXPECT_EQ(shown, expected);
}

// The screen stands still: the clip begins at the first frame after the start and ends at the
// first after the stop, holding the picture all along, not at the next change of the screen.
TEST(ClipCapture, AClipOfAStillScreenBeginsAndEndsAtTheNextFrame) {
    Lines messages;
    Given given;
    ClipCapture capture(kFrame, messages.tell());
    capture.same_frame(numbered(1), 9 * kFrame);  // before the start: not in the clip
    ASSERT_TRUE(capture.start(std::make_unique<FakeClip>(given), "x.webm"));
    for (int i = 10; i < 40; ++i) {
        capture.same_frame(numbered(1), i * kFrame);
    }
    capture.stop();
    capture.same_frame(numbered(1), 40 * kFrame);
    for (int waited_ms = 0; capture.writing() && waited_ms < 60'000; ++waited_ms) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(messages.text(), "saved the video x.webm (30 frames, 0.5 s)\n");
    EXPECT_EQ(given.frames, (std::vector<std::pair<std::int64_t, int>>{{0, 1}}));
}

TEST(ClipCapture, AFailingClipStopsTheCaptureWithOneLine) {
    Lines messages;
    Given given;
    ClipCapture capture(kFrame, messages.tell());
    ASSERT_TRUE(capture.start(std::make_unique<FakeClip>(given, 5), "x.webm"));
    // The clip fails at its fifth frame; the capture stops, and ends at the game's next frame.
    int handed = 0;
    for (; handed < 5; ++handed) {
        capture.frame(numbered(handed), handed * kFrame);
    }
    for (int waited_ms = 0; capture.capturing() && waited_ms < 60'000; ++waited_ms) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    capture.frame(numbered(handed), handed * kFrame);
    capture.wait_until_written();
    EXPECT_FALSE(capture.capturing());
    EXPECT_EQ(messages.text(),
              "cannot write the video x.webm: No space left on device; the game plays on\n");
    EXPECT_EQ(given.frames.size(), 5u);
    // A new clip can start after it.
    Given next;
    EXPECT_TRUE(capture.start(std::make_unique<FakeClip>(next), "y.webm"));
}

TEST(ClipCapture, AnEncoderThatFallsBehindEndsTheClipAndNeverHoldsTheGame) {
    Lines messages;
    Given given;
    FakeClip::Gate gate;
    ClipCapture capture(kFrame, messages.tell());
    auto clip = std::make_unique<FakeClip>(given);
    clip->m_gate = &gate;
    ASSERT_TRUE(capture.start(std::move(clip), "x.webm"));
    // Far more frames than may wait: each call returns although the encoder takes none.
    const int frames = static_cast<int>(ClipCapture::kMostFramesWaiting) + 50;
    for (int i = 0; i < frames; ++i) {
        capture.frame(numbered(i), i * kFrame);
    }
    EXPECT_FALSE(capture.capturing());
    gate.open();
    capture.wait_until_written();
    EXPECT_EQ(messages.text(), "the video x.webm ends early: the encoder fell behind the game\n");
    EXPECT_GE(given.frames.size(), ClipCapture::kMostFramesWaiting);
    EXPECT_LT(given.frames.size(), static_cast<std::size_t>(frames));
}

}  // namespace
}  // namespace quinzelot
