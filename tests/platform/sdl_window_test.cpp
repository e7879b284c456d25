#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <regex>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

#include "platform/host/pc_keyboard.h"
#include "platform/sdl/testing/test_hooks.h"
#include "platform/sdl/window.h"
#include "platform/sdl/window_platform.h"
#include "support/flash_gun.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

#ifdef QUINZELOT_WITH_VIDEO
#include "platform/video/clip_encoder.h"
#include "support/clip_reader.h"
#endif

namespace quinzelot {
namespace {

using namespace sdl_testing;

constexpr MachineTime kOneSecond = kTimerHz;
// How long a test waits for what it expects before it fails: only a broken window takes this
// long, however loaded the machine.
constexpr int kGiveUpSeconds = 60;
// 2 x 320 x 240: the picture fills the window, two window points to a game pixel across.
const WindowOptions kTwiceSize{.scale = 2};

class SdlWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        // The tests never open a window on a real screen or play a sound.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // Without a screen, OpenGL would be Mesa's software rasteriser: slow, and it leaks when
        // SDL unloads it. SDL's own software renderer draws the same picture.
        setenv("SDL_RENDER_DRIVER", "software", 1);
        setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
    }
};

// Lets machine time run until the key event `last` has come (or kGiveUpSeconds), as a game that
// waits for keys would; the key events up to it, without the pointer states on the way.
std::vector<KeyEvent> read_keys_until(Platform& platform, MachineTime& now, const KeyEvent& last) {
    std::vector<KeyEvent> keys;
    const MachineTime give_up = now + kGiveUpSeconds * kOneSecond;
    while ((keys.empty() || !(keys.back() == last)) && now < give_up) {
        now = platform.wait(now, give_up);
        platform.advance(now);
        while (const std::optional<InputEvent> event = platform.poll_input(now)) {
            if (const KeyEvent* key = std::get_if<KeyEvent>(&*event)) {
                keys.push_back(*key);
            }
        }
    }
    return keys;
}

// Lets machine time run until the pointer state is `expected` (or kGiveUpSeconds); the state last
// seen.
MouseState read_pointer_until(Platform& platform, MachineTime& now, const MouseState& expected) {
    MouseState seen{-1, -1, 0};
    const MachineTime give_up = now + kGiveUpSeconds * kOneSecond;
    while (!(seen == expected) && now < give_up) {
        now = platform.wait(now, give_up);
        platform.advance(now);
        while (const std::optional<InputEvent> event = platform.poll_input(now)) {
            if (const MouseState* mouse = std::get_if<MouseState>(&*event)) {
                seen = *mouse;
            }
        }
    }
    return seen;
}

// The frames the window draws, as the test sees them from the game thread.
class DrawnFrames {
  public:
    DrawnFrames() {
        observe_drawn_frames([this](const DrawnFrame& frame) {
            const std::lock_guard lock(m_mutex);
            m_last = frame;
        });
    }
    ~DrawnFrames() { observe_drawn_frames({}); }
    DrawnFrames(const DrawnFrames&) = delete;
    DrawnFrames& operator=(const DrawnFrames&) = delete;

    // Lets machine time run until a drawn frame satisfies `shows` (or kGiveUpSeconds).
    bool wait_until_drawn(Platform& platform, MachineTime& now,
                          const std::function<bool(const DrawnFrame&)>& shows) {
        const MachineTime give_up = now + kGiveUpSeconds * kOneSecond;
        while (now < give_up) {
            {
                const std::lock_guard lock(m_mutex);
                if (m_last.width > 0 && shows(m_last)) {
                    return true;
                }
            }
            now = platform.wait(now, now + kOneSecond / 100);
            platform.advance(now);
        }
        return false;
    }

  private:
    std::mutex m_mutex;
    DrawnFrame m_last;
};

bool same(Rgb a, Rgb b) {
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

// The window point at the centre of game pixel (x, y) in a 640 x 480 picture.
int window_x(int x) {
    return 2 * x + 1;
}
int window_y(int y) {
    return (2 * y + 1) * 480 / 400;
}

// `options` with the window's notices written as the program words its remarks,
// "quinzelot: DETAIL", one a line, into `lines`.
WindowOptions telling(WindowOptions options, std::string& lines) {
    options.tell_user = [&lines](const WindowNotice& notice) {
        lines += "quinzelot: " + notice.detail + "\n";
    };
    return options;
}

TEST_F(SdlWindow, ShowsTheAttachedDisplayScaledToTheWindowAndReturnsTheStatus) {
    DrawnFrames frames;
    bool pixels_shown = false;
    bool text_shown = false;
    const int status = run_in_test_window(kTwiceSize, [&](Platform& platform) {
        Display display;
        display.mode = ScreenMode::pixels;
        for (int x = 0; x < kPixelWidth; ++x) {
            display.set_pixel(x, x % kPixelHeight, 14);
        }
        platform.attach_display(display);
        MachineTime now = 0;
        // Busy polling for a tenth of a second, as the play loop does.
        for (; now <= kOneSecond / 10; now += 500) {
            platform.advance(now);
        }
        pixels_shown = frames.wait_until_drawn(platform, now, [](const DrawnFrame& frame) {
            const Rgb yellow = kPalette[14];
            return frame.width == 640 && frame.height == 480 &&
                   same(frame.at(window_x(0), window_y(0)), yellow) &&
                   same(frame.at(window_x(150), window_y(150)), yellow) &&
                   same(frame.at(window_x(319), window_y(119)), yellow) &&
                   same(frame.at(window_x(1), window_y(0)), kPalette[0]) &&
                   same(frame.at(window_x(0), window_y(1)), kPalette[0]);
        });
        // The text screen: a white-on-blue block glyph in the top left cell of 80 x 25.
        display.mode = ScreenMode::text;
        display.cell(1, 1) = TextCell{0xDB, 0x1F};
        display.cell(1, 2) = TextCell{' ', 0x1F};
        text_shown = frames.wait_until_drawn(platform, now, [](const DrawnFrame& frame) {
            return same(frame.at(3, 3), kPalette[15]) && same(frame.at(8 + 3, 3), kPalette[1]) &&
                   same(frame.at(16 + 3, 3), kPalette[0]);
        });
        return 7;
    });
    EXPECT_EQ(status, 7);
    EXPECT_TRUE(pixels_shown);
    EXPECT_TRUE(text_shown);
}

// Lets machine time run for `duration` with the screen as it is, as a game that waits for a key.
void sit_still(Platform& platform, MachineTime& now, MachineTime duration) {
    const MachineTime until = now + duration;
    while (now < until) {
        now = platform.wait(now, until);
        platform.advance(now);
    }
}

// A window whose picture stops changing sleeps through its presents; what wakes it must still
// come through: a changed screen, the blink of the text screen with nothing else changing, and
// the end of the game.
TEST_F(SdlWindow, AfterAStillSpellChangesBlinksAndTheEndAreStillShown) {
    DrawnFrames frames;
    bool first_shown = false;
    bool change_shown = false;
    bool blink_shown = false;
    const int status = run_in_test_window(kTwiceSize, [&](Platform& platform) {
        Display display;
        display.mode = ScreenMode::pixels;
        display.set_pixel(0, 0, 14);
        platform.attach_display(display);
        MachineTime now = 0;
        first_shown = frames.wait_until_drawn(platform, now, [](const DrawnFrame& frame) {
            return same(frame.at(window_x(0), window_y(0)), kPalette[14]);
        });
        sit_still(platform, now, kOneSecond / 4);
        display.set_pixel(0, 0, 12);
        change_shown = frames.wait_until_drawn(platform, now, [](const DrawnFrame& frame) {
            return same(frame.at(window_x(0), window_y(0)), kPalette[12]);
        });
        // A blinking white block in the top left cell, and nothing else on the text screen.
        display.mode = ScreenMode::text;
        display.cell(1, 1) = TextCell{0xDB, 0x8F};
        const auto block_shows = [](bool shown) {
            return [shown](const DrawnFrame& frame) {
                return same(frame.at(3, 3), shown ? kPalette[15] : kPalette[0]);
            };
        };
        blink_shown = frames.wait_until_drawn(platform, now, block_shows(true)) &&
                      frames.wait_until_drawn(platform, now, block_shows(false)) &&
                      frames.wait_until_drawn(platform, now, block_shows(true));
        display.cell(1, 1) = TextCell{' ', 0x07};
        frames.wait_until_drawn(platform, now, block_shows(false));
        sit_still(platform, now, kOneSecond / 4);
        return 3;
    });
    EXPECT_EQ(status, 3);
    EXPECT_TRUE(first_shown);
    EXPECT_TRUE(change_shown);
    EXPECT_TRUE(blink_shown);
}

// At 640 x 480 a game row is 2.4 window rows: window row 2 holds 0.4 of game row 0 and 0.6 of
// row 1. The sharp scaler (the default) blends it; the nearest-pixel one shows row 0.
TEST_F(SdlWindow, TheScalerChosenDrawsTheSeamRows) {
    struct Case {
        Scaler scaler;
        Rgb seam;
    };
    const Rgb yellow = kPalette[14];
    const auto part = [](int value, int weight) { return (value * weight + 128) >> 8; };
    const Rgb blended{static_cast<std::uint8_t>(part(yellow.r, 102)),
                      static_cast<std::uint8_t>(part(yellow.g, 102)),
                      static_cast<std::uint8_t>(part(yellow.b, 102))};
    for (const Case& c : {Case{Scaler::sharp, blended}, Case{Scaler::nearest, yellow}}) {
        DrawnFrames frames;
        WindowOptions options = kTwiceSize;
        options.scaler = c.scaler;
        bool seen = false;
        run_in_test_window(options, [&](Platform& platform) {
            Display display;
            display.mode = ScreenMode::pixels;
            for (int x = 0; x < kPixelWidth; ++x) {
                display.set_pixel(x, 0, 14);
            }
            platform.attach_display(display);
            MachineTime now = 0;
            seen = frames.wait_until_drawn(platform, now, [&](const DrawnFrame& frame) {
                return same(frame.at(5, 1), yellow) && same(frame.at(5, 2), c.seam) &&
                       same(frame.at(5, 3), kPalette[0]);
            });
            return 0;
        });
        EXPECT_TRUE(seen) << (c.scaler == Scaler::sharp ? "sharp" : "nearest");
    }
}

TEST_F(SdlWindow, AScaleLargerThanTheDesktopIsReducedWithOneLine) {
    std::string told;
    DrawnFrames frames;
    Size drawn;
    run_in_test_window(telling(WindowOptions{.scale = 16}, told), [&](Platform& platform) {
        Display display;
        platform.attach_display(display);
        MachineTime now = 0;
        frames.wait_until_drawn(platform, now, [&](const DrawnFrame& frame) {
            drawn = Size{frame.width, frame.height};
            return true;
        });
        return 0;
    });
    const std::string message = told;
    EXPECT_TRUE(std::regex_match(
        message, std::regex("quinzelot: --scale 16 does not fit the desktop \\(([0-9]+) x "
                            "([0-9]+)\\); using --scale ([0-9]+)\n")))
        << message;
    EXPECT_GT(drawn.width, 0);
    EXPECT_LT(drawn.width, 320 * 16);
    EXPECT_EQ(drawn.width % 320, 0);
    EXPECT_EQ(drawn.width * 3, drawn.height * 4);
}

TEST_F(SdlWindow, HostKeysArriveAsPcKeyEvents) {
    std::vector<KeyEvent> keys;
    const int status = run_in_test_window(kTwiceSize, [&](Platform& platform) {
        const HostModifiers none;
        const HostModifiers shift{.shift = true};
        const HostModifiers ctrl{.ctrl = true};
        inject_key("A", KeyDirection::down, none);
        inject_text("a");
        inject_key("A", KeyDirection::up, none);
        inject_key("Left Shift", KeyDirection::down, shift);
        inject_key("A", KeyDirection::down, shift);
        inject_text("A");
        inject_key("Left Shift", KeyDirection::up, none);
        // A German keyboard: the key right of L types an umlaut, AltGr+Q an at sign.
        inject_key("'", KeyDirection::down, none);
        inject_text("\xC3\xA4");
        inject_key("Q", KeyDirection::down, HostModifiers{.right_alt = true});
        inject_text("@");
        // Keys with Ctrl or Alt go by their place, whatever text the host makes of them.
        inject_key("C", KeyDirection::down, ctrl);
        inject_text("c");
        inject_key("X", KeyDirection::down, HostModifiers{.left_alt = true});
        inject_text("x");
        inject_key("Pause", KeyDirection::down, ctrl);
        inject_key("Left", KeyDirection::down, none);
        inject_key("Return", KeyDirection::down, none);
        inject_key("Keypad 8", KeyDirection::down, none);
        inject_key("Keypad 8", KeyDirection::down, HostModifiers{.num_lock = true});
        inject_text("8");
        // A character code page 437 does not have types nothing.
        inject_text("\xE2\x82\xAC");
        inject_key("F1", KeyDirection::down, none);
        MachineTime now = 0;
        keys = read_keys_until(platform, now, key_press(PcKey::f1, {}));
        return 0;
    });
    EXPECT_EQ(status, 0);
    const Modifiers ctrl{.ctrl = true};
    const std::vector<KeyEvent> expected{
        character_press('a'),
        key_release(PcKey::a),
        key_press(PcKey::left_shift, {.shift = true}),
        character_press('A'),
        key_release(PcKey::left_shift),
        character_press(0x84),
        character_press('@'),
        key_press(PcKey::c, ctrl),
        key_press(PcKey::x, {.alt = true}),
        key_press(PcKey::pause, ctrl),
        key_press(PcKey::left, {}),
        key_press(PcKey::enter, {}),
        key_press(PcKey::keypad_8, {}),
        character_press('8'),
        key_press(PcKey::f1, {}),
    };
    EXPECT_EQ(keys, expected);
}

TEST_F(SdlWindow, ThePointerIsTheGamePixelUnderTheHostCursor) {
    std::vector<MouseState> seen;
    run_in_test_window(kTwiceSize, [&](Platform& platform) {
        MachineTime now = 0;
        inject_pointer_motion(100, 240);
        seen.push_back(read_pointer_until(platform, now, {50, 100, 0}));
        inject_button(HostButton::left, KeyDirection::down, 639, 479);
        seen.push_back(read_pointer_until(platform, now, {319, 199, 1}));
        inject_button(HostButton::right, KeyDirection::down, 639, 479);
        seen.push_back(read_pointer_until(platform, now, {319, 199, 3}));
        inject_pointer_motion(-40, 900);
        seen.push_back(read_pointer_until(platform, now, {0, 199, 3}));
        inject_button(HostButton::left, KeyDirection::up, -40, 900);
        inject_button(HostButton::right, KeyDirection::up, -40, 900);
        inject_button(HostButton::middle, KeyDirection::down, 2, 3);
        seen.push_back(read_pointer_until(platform, now, {1, 1, 4}));
        return 0;
    });
    const std::vector<MouseState> expected{
        {50, 100, 0}, {319, 199, 1}, {319, 199, 3}, {0, 199, 3}, {1, 1, 4}};
    EXPECT_EQ(seen, expected);
}

bool shows_gun_at(const DrawnFrame& frame, int x) {
    const Rgb white = kPalette[15];
    const Rgb black = kPalette[0];
    return same(frame.at(window_x(x + 1), window_y(198)), white) &&
           same(frame.at(window_x(x), window_y(199)), white) &&
           same(frame.at(window_x(x + 2), window_y(199)), white) &&
           same(frame.at(window_x(x), window_y(198)), black) &&
           same(frame.at(window_x(x + 3), window_y(199)), black);
}

TEST_F(SdlWindow, TheGunFlashedByExclusiveOrIsInTheFramesAndFollowsThePointer) {
    std::mutex mutex;
    std::vector<int> seen_at;
    observe_drawn_frames([&](const DrawnFrame& frame) {
        const std::lock_guard lock(mutex);
        for (const int x : {0, 150, 300}) {
            if (shows_gun_at(frame, x) && (seen_at.empty() || seen_at.back() != x)) {
                seen_at.push_back(x);
            }
        }
    });
    // The host moves the pointer on to the next column only once a frame has shown the gun at
    // the one before, however slowly frames come on a loaded machine.
    std::thread host([&] {
        const auto give_up =
            std::chrono::steady_clock::now() + std::chrono::seconds(kGiveUpSeconds);
        for (const auto& [shown, next] : {std::pair{0, 150}, std::pair{150, 300}}) {
            while (std::chrono::steady_clock::now() < give_up) {
                {
                    const std::lock_guard lock(mutex);
                    if (!seen_at.empty() && seen_at.back() == shown) {
                        break;
                    }
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            inject_pointer_motion(window_x(next), 240);
        }
        while (std::chrono::steady_clock::now() < give_up) {
            {
                const std::lock_guard lock(mutex);
                if (seen_at.size() >= 3) {
                    break;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        inject_quit();
    });
    const int status = run_in_test_window(kTwiceSize, [](Platform& platform) -> int {
        test_programs::flash_gun_until_stopped(platform);
    });
    host.join();
    observe_drawn_frames({});
    EXPECT_EQ(status, 0);
    EXPECT_EQ(seen_at, (std::vector<int>{0, 150, 300}));
}

// The screenshots in `folder`, by name.
std::vector<std::string> screenshots_in(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename().string().starts_with("quinzelot-")) {
            names.push_back(entry.path().filename().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Presses `key` with the left Ctrl held, as a player does.
void inject_with_ctrl(std::string_view key) {
    const HostModifiers ctrl{.ctrl = true};
    inject_key("Left Ctrl", KeyDirection::down, ctrl);
    inject_key(key, KeyDirection::down, ctrl);
    inject_key(key, KeyDirection::up, ctrl);
    inject_key("Left Ctrl", KeyDirection::up, {});
}

TEST_F(SdlWindow, ShortcutsOfTheWindowNeverReachTheGame) {
    // The screenshots go into the folder asked for, not the pictures folder nor the current one.
    const testing::TempDir asked;
    const testing::TempDir pictures;
    const testing::TempDir current;
    setenv("XDG_PICTURES_DIR", pictures.path().c_str(), 1);
    const std::filesystem::path was = std::filesystem::current_path();
    std::filesystem::current_path(current.path());
    WindowOptions options = kTwiceSize;
    options.screenshot_folder = asked.path().string();
    std::vector<KeyEvent> keys;
    bool muted_once = false;
    bool muted_twice = true;
    bool muted_thrice = false;
    std::string told;
    const int status = run_in_test_window(telling(options, told), [&](Platform& platform) {
        const MuteSwitch& mute = dynamic_cast<WindowPlatform&>(platform).mute_switch();
        const HostModifiers none;
        const HostModifiers alt{.left_alt = true};
        MachineTime now = 0;
        inject_key("ScrollLock", KeyDirection::down, none);
        inject_key("ScrollLock", KeyDirection::down, none);
        inject_key("ScrollLock", KeyDirection::up, none);
        inject_key("F2", KeyDirection::down, none);
        keys = read_keys_until(platform, now, key_press(PcKey::f2, {}));
        muted_once = mute.muted();
        inject_with_ctrl("F7");
        inject_key("F3", KeyDirection::down, none);
        const std::vector<KeyEvent> unmuted =
            read_keys_until(platform, now, key_press(PcKey::f3, {}));
        keys.insert(keys.end(), unmuted.begin(), unmuted.end());
        muted_twice = mute.muted();
        inject_key("Left Alt", KeyDirection::down, alt);
        inject_key("Return", KeyDirection::down, alt);
        inject_key("Return", KeyDirection::up, alt);
        inject_key("Left Alt", KeyDirection::up, none);
        inject_key("ScrollLock", KeyDirection::down, none);
        inject_key("ScrollLock", KeyDirection::up, none);
        inject_key("PrintScreen", KeyDirection::down, none);
        inject_key("PrintScreen", KeyDirection::up, none);
        inject_with_ctrl("F5");
        // Without Ctrl, or with Shift too, F5 and F7 are the game's.
        inject_key("F5", KeyDirection::down, none);
        inject_key("F7", KeyDirection::down, HostModifiers{.shift = true, .ctrl = true});
        inject_key("Return", KeyDirection::down, none);
        const std::vector<KeyEvent> more =
            read_keys_until(platform, now, key_press(PcKey::enter, {}));
        keys.insert(keys.end(), more.begin(), more.end());
        muted_thrice = mute.muted();
        return 0;
    });
    const std::string messages = told;
    std::filesystem::current_path(was);
    unsetenv("XDG_PICTURES_DIR");
    EXPECT_EQ(status, 0);
    const std::vector<std::string> shots = screenshots_in(asked.path());
    ASSERT_EQ(shots.size(), 2u);
    // One line names each file written.
    std::vector<std::string> named;
    std::istringstream lines(messages);
    for (std::string line; std::getline(lines, line);) {
        named.push_back(line);
    }
    std::sort(named.begin(), named.end());
    EXPECT_EQ(named, (std::vector<std::string>{
                         "quinzelot: screenshot " + (asked.path() / shots[0]).string(),
                         "quinzelot: screenshot " + (asked.path() / shots[1]).string()}));
    EXPECT_TRUE(screenshots_in(pictures.path()).empty());
    EXPECT_TRUE(screenshots_in(current.path()).empty());
    EXPECT_TRUE(muted_once);
    EXPECT_FALSE(muted_twice);
    EXPECT_TRUE(muted_thrice);
    const Modifiers ctrl{.ctrl = true};
    const std::vector<KeyEvent> expected{
        key_press(PcKey::f2, {}),
        key_press(PcKey::left_ctrl, ctrl),
        key_release(PcKey::left_ctrl),
        key_press(PcKey::f3, {}),
        key_press(PcKey::left_alt, {.alt = true}),
        key_release(PcKey::left_alt),
        key_press(PcKey::left_ctrl, ctrl),
        key_release(PcKey::left_ctrl),
        key_press(PcKey::f5, {}),
        key_press(PcKey::f7, {.shift = true, .ctrl = true}),
        key_press(PcKey::enter, {}),
    };
    EXPECT_EQ(keys, expected);
}

TEST_F(SdlWindow, ScreenshotsGoToThePicturesFolderByDefault) {
    const testing::TempDir pictures;
    setenv("XDG_PICTURES_DIR", pictures.path().c_str(), 1);
    std::string told;
    run_in_test_window(telling(kTwiceSize, told), [&](Platform& platform) {
        MachineTime now = 0;
        inject_with_ctrl("F5");
        inject_key("F2", KeyDirection::down, {});
        read_keys_until(platform, now, key_press(PcKey::f2, {}));
        return 0;
    });
    const std::string messages = told;
    unsetenv("XDG_PICTURES_DIR");
    const std::vector<std::string> shots = screenshots_in(pictures.path());
    ASSERT_EQ(shots.size(), 1u) << messages;
    EXPECT_EQ(messages, "quinzelot: screenshot " + (pictures.path() / shots[0]).string() + "\n");
}

// Runs a game that waits for keys until the host stops it, then runs its end steps.
int run_until_host_stops(const std::function<void()>& stop, bool& stopped) {
    return run_in_test_window(kTwiceSize, [&](Platform& platform) -> int {
        MachineTime now = 0;
        stop();
        try {
            for (;;) {
                now = platform.wait(now, now + kOneSecond);
                platform.advance(now);
                platform.poll_input(now);
            }
        } catch (const HostStop&) {
            stopped = true;
        }
        // The end steps: an hour of machine time passes at once, nobody watching.
        platform.advance(now + 3600 * kOneSecond);
        throw HostStop{0};
    });
}

TEST_F(SdlWindow, ClosingTheWindowStopsTheGameWithStatusZero) {
    bool stopped = false;
    EXPECT_EQ(run_until_host_stops(inject_quit, stopped), 0);
    EXPECT_TRUE(stopped);
}

TEST_F(SdlWindow, AnInterruptSignalStopsTheGameWithStatusZero) {
    bool stopped = false;
    EXPECT_EQ(run_until_host_stops([] { std::raise(SIGINT); }, stopped), 0);
    EXPECT_TRUE(stopped);
}

TEST_F(SdlWindow, LosingTheAudioDeviceIsOneLineAndTheGameGoesOnSilently) {
    std::string told;
    MachineTime reached = 0;
    const int status = run_in_test_window(telling(kTwiceSize, told), [&](Platform& platform) {
        MachineTime now = 0;
        inject_audio_device_lost();
        inject_audio_device_lost();
        // A second of notes, a tone tick each, as a shot sounds.
        for (MachineTime tick = 1; tick <= kOneSecond / kToneTickClocks; ++tick) {
            while (now < tick * kToneTickClocks) {
                now = platform.wait(now, tick * kToneTickClocks);
                platform.advance(now);
                platform.poll_input(now);
            }
            platform.speaker_note(now, static_cast<std::uint16_t>(1000 + tick), 1);
        }
        platform.speaker_off(now);
        reached = now;
        return 0;
    });
    const std::string message = told;
    EXPECT_EQ(status, 0);
    EXPECT_GE(reached, kOneSecond - kToneTickClocks);
    EXPECT_EQ(message,
              "quinzelot: no sound: the audio device is gone; the game goes on silently\n");
}

// A driver SDL does not have, and its offscreen driver, which shows nothing to anyone (SDL falls
// back to it without a display): the player's window refuses both.
TEST_F(SdlWindow, WithoutAVideoDriverThatShowsAWindowItSaysSoAndFails) {
    for (const char* driver : {"no-such-driver", "offscreen"}) {
        SCOPED_TRACE(driver);
        setenv("SDL_VIDEODRIVER", driver, 1);
        bool ran = false;
        std::vector<WindowNotice> notices;
        WindowOptions options = kTwiceSize;
        options.tell_user = [&](const WindowNotice& notice) { notices.push_back(notice); };
        ::testing::internal::CaptureStderr();
        const int status = run_in_window(options, [&](Platform&) {
            ran = true;
            return 0;
        });
        // The caller words it: the window prints nothing of its own.
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(status, 1);
        EXPECT_FALSE(ran);
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0].kind, WindowNotice::Kind::no_window);
        EXPECT_FALSE(notices[0].detail.empty());
    }
}

// The program's line names it as it was started, so that the way to run it headless works
// wherever it is installed.
TEST_F(SdlWindow, TheProgramSaysHowToRunHeadlessUnderTheNameItWasStartedBy) {
    testing::TempDir directory;
    const std::filesystem::path installed = directory.path() / "bin" / "quinzelot";
    std::filesystem::create_directories(installed.parent_path());
    std::filesystem::copy_file(QUINZELOT_PROGRAM, installed);
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    const testing::ProgramRun run = testing::run_program(installed.string(), {}, directory.path());
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_TRUE(run.err.starts_with("quinzelot: cannot open a window (")) << run.err;
    EXPECT_TRUE(run.err.ends_with("; to play without one, run " + installed.string() +
                                  " --headless SCRIPT\n"))
        << run.err;
}

#ifdef QUINZELOT_WITH_VIDEO
// Lets `duration` of machine time pass, a pixel of row 100 lit at every step.
void draw_for(Platform& platform, Display& display, MachineTime& now, MachineTime duration) {
    const MachineTime until = now + duration;
    while (now < until) {
        now = platform.wait(now, std::min(until, now + kOneSecond / 1000));
        platform.advance(now);
        display.set_pixel(static_cast<int>(now / (kOneSecond / 100) % kPixelWidth), 100, 15);
    }
}

TEST_F(SdlWindow, CtrlF8CapturesAClipWithItsSoundIntoTheVideosFolder) {
    const testing::TempDir videos;
    setenv("XDG_VIDEOS_DIR", videos.path().c_str(), 1);
    WindowOptions options = kTwiceSize;
    options.open_clip = [](const std::string& path, int scale, std::string& error) {
        return open_clip(path, ClipSize{scale}, error);
    };
    // The lines come from the main thread and from the capture's own.
    std::mutex told_mutex;
    std::string messages;
    options.tell_user = [&](const WindowNotice& notice) {
        const std::lock_guard lock(told_mutex);
        messages += notice.detail + "\n";
    };
    const int status = run_in_test_window(options, [&](Platform& platform) {
        Display display;
        display.mode = ScreenMode::pixels;
        platform.attach_display(display);
        MachineTime now = 0;
        draw_for(platform, display, now, kOneSecond / 10);
        inject_with_ctrl("F8");
        platform.speaker_note(now, 1193, 2000);
        draw_for(platform, display, now, kOneSecond);
        platform.speaker_off(now);
        inject_with_ctrl("F8");
        draw_for(platform, display, now, kOneSecond / 5);
        return 0;
    });
    unsetenv("XDG_VIDEOS_DIR");
    EXPECT_EQ(status, 0);
    const std::vector<std::string> clips = screenshots_in(videos.path());
    ASSERT_EQ(clips.size(), 1u) << messages;
    const std::string path = (videos.path() / clips[0]).string();
    EXPECT_TRUE(path.ends_with(".webm"));
    EXPECT_NE(messages.find("capturing the video " + path + " (Ctrl+F8 stops)\n"),
              std::string::npos)
        << messages;
    EXPECT_NE(messages.find("saved the video " + path + " ("), std::string::npos) << messages;

    testing::DecodedClip clip;
    FrameImage last;
    ASSERT_EQ(testing::read_clip(path, clip, [&](const FrameImage& frame) { last = frame; }), "");
    EXPECT_EQ(clip.video_codec, "vp9");
    EXPECT_EQ(clip.audio_codec, "opus");
    // About a second of frames: however late the keys are taken, never fewer than half.
    EXPECT_GE(clip.frames, 30);
    EXPECT_NEAR(clip.duration_seconds, clip.frames / 60.0, 0.05);
    const auto loudest =
        std::ranges::max(clip.samples, {}, [](std::int16_t s) { return std::abs(s); });
    EXPECT_GT(std::abs(loudest), 1000) << "the note is heard";
    // The row drawn is in the picture, white among black.
    ASSERT_EQ(last.width, 640);
    int lit = 0;
    for (int x = 0; x < last.width; ++x) {
        lit += last.pixels[static_cast<std::size_t>(100 * last.width + x)].r > 200;
    }
    EXPECT_GT(lit, 100);
}
#endif

}  // namespace
}  // namespace quinzelot
