/*
 * Feeds key events through a simulated screen fixture and checks how they become buffered entries
 * and then key strings. Events arrive one at a time, 1000 clocks apart, so a test first queues
 * them and then lets the machine take them before it polls. Polling returns at once with whatever
 * is buffered, while the two waiting calls let machine time run until a suitable key comes.
 */
#include "services/keyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/call_costs.h"
#include "support/screen_fixture.h"

namespace quinzelot {
namespace {

using testing::ScreenFixture;

// Builds the string byte by byte because extended keys begin with a zero byte, at which a plain
// string literal would end.
KeyString bytes(std::initializer_list<int> values) {
    KeyString text;
    for (const int value : values) {
        text += static_cast<char>(value);
    }
    return text;
}

TEST(Keyboard, PollWithNothingTypedReturnsEmptyAtOnce) {
    ScreenFixture f;
    EXPECT_EQ(f.keyboard.poll_key(), "");
    // A poll that finds nothing still costs its clocks, so a loop that only polls moves machine
    // time forward.
    EXPECT_EQ(f.machine.now(), call_costs::keyboard_poll_clocks);
}

TEST(Keyboard, PollKeyGivesTheKeyStringOfEachEntry) {
    struct Case {
        const char* name;
        KeyEvent press;
        KeyString expected;
    };
    // Ordinary keys give one byte and extended keys give a zero byte followed by the key's code.
    // The typed character 0xE0 must stay a single byte, although the grey arrows also carry 0xE0
    // in their entries, so that byte alone does not mark an extended key.
    const Case cases[] = {
        {"a", key_press(PcKey::a, {}), "a"},
        {"shift a", key_press(PcKey::a, {.shift = true}), "A"},
        {"enter", key_press(PcKey::enter, {}), "\r"},
        {"esc", key_press(PcKey::esc, {}), "\x1b"},
        {"backspace", key_press(PcKey::backspace, {}), "\b"},
        {"tab", key_press(PcKey::tab, {}), "\t"},
        {"ctrl c", key_press(PcKey::c, {.ctrl = true}), "\x03"},
        {"keypad enter", key_press(PcKey::keypad_enter, {}), "\r"},
        {"grey right", key_press(PcKey::right, {}), bytes({0, 0x4D})},
        {"grey up", key_press(PcKey::up, {}), bytes({0, 0x48})},
        {"grey del", key_press(PcKey::del, {}), bytes({0, 0x53})},
        {"ctrl grey left", key_press(PcKey::left, {.ctrl = true}), bytes({0, 0x73})},
        {"keypad left", key_press(PcKey::keypad_4, {}), bytes({0, 0x4B})},
        {"f1", key_press(PcKey::f1, {}), bytes({0, 0x3B})},
        {"f12", key_press(PcKey::f12, {}), bytes({0, 0x86})},
        {"alt f10", key_press(PcKey::f10, {.alt = true}), bytes({0, 0x71})},
        {"ctrl f12", key_press(PcKey::f12, {.ctrl = true}), bytes({0, 0x8A})},
        {"alt x", key_press(PcKey::x, {.alt = true}), bytes({0, 0x2D})},
        {"alt 0", key_press(PcKey::digit0, {.alt = true}), bytes({0, 0x81})},
        {"alt =", key_press(PcKey::equals, {.alt = true}), bytes({0, 0x83})},
        {"shift tab", key_press(PcKey::tab, {.shift = true}), bytes({0, 0x0F})},
        {"ctrl 2", key_press(PcKey::digit2, {.ctrl = true}), bytes({0, 0x03})},
        {"ctrl prtsc", key_press(PcKey::print_screen, {.ctrl = true}), bytes({0, 0x72})},
        {"u umlaut", character_press(0x81), "\x81"},
        {"alpha from the keypad", character_press(0xE0), "\xE0"},
        {"ctrl up is unknown", key_press(PcKey::up, {.ctrl = true}), ""},
        {"alt home is unknown", key_press(PcKey::home, {.alt = true}), ""},
        {"keypad 5 is unknown", key_press(PcKey::keypad_5, {}), ""},
        {"ctrl break alone", key_press(PcKey::pause, {.ctrl = true}), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenFixture f;
        f.press(c.press);
        // The press is only queued so far; poll_key finds it once the machine has taken it into
        // the buffer.
        f.take_keys(1);
        EXPECT_EQ(f.keyboard.poll_key(), c.expected);
        // Every entry is consumed, the unknown ones too.
        EXPECT_TRUE(f.keyboard.empty());
    }
}

TEST(Keyboard, CtrlBreakIsSkippedForTheNextKeyAndUnknownKeysEndThePoll) {
    ScreenFixture f;
    f.press(PcKey::pause, {.ctrl = true});
    f.press(PcKey::x);
    f.press(PcKey::up, {.ctrl = true});
    f.press(PcKey::y);
    f.take_keys(4);
    // The first poll drops the Ctrl+Break entry and goes on to x. The second consumes Ctrl+Up and
    // stops there with an empty string, so an empty result does not prove that the buffer is
    // empty.
    EXPECT_EQ(f.keyboard.poll_key(), "x");
    EXPECT_EQ(f.keyboard.poll_key(), "");
    EXPECT_EQ(f.keyboard.poll_key(), "y");
    EXPECT_EQ(f.keyboard.poll_key(), "");
}

TEST(Keyboard, BufferKeepsOrderAndAFullBufferDropsTheSixteenthKeyWithABeep) {
    ScreenFixture f;
    const std::string typed = "abcdefghijklmnop";  // 16 keys
    f.type(typed);
    f.press(key_release(PcKey::p));
    f.press(PcKey::left_shift);  // stores nothing, so no beep
    // 18 events are 16 presses, one release and the shift key.
    f.take_keys(18);
    ASSERT_EQ(f.bells(), 1);
    // At 1000 clocks per event the sixteenth press arrives at 16000, and the beep sounds at that
    // moment, not when the buffer is read.
    EXPECT_EQ(f.platform.sounds[0].at, 16000u);
    std::string read;
    for (KeyString key = f.keyboard.poll_key(); !key.empty(); key = f.keyboard.poll_key()) {
        read += key;
    }
    EXPECT_EQ(read, typed.substr(0, 15));
    // Room again after reading.
    f.type("q");
    f.take_keys(1);
    EXPECT_EQ(f.keyboard.poll_key(), "q");
}

TEST(Keyboard, WaitEntryTakesTheNextEntryWhenItArrives) {
    ScreenFixture f;
    f.press(key_release(PcKey::a));
    f.press(PcKey::right);
    EXPECT_EQ(f.keyboard.wait_entry(), (KeyEntry{0xE0, 0x4D}));
    // The release at 1000 makes no entry, so the wait runs on to the press at 2000.
    EXPECT_EQ(f.machine.now(), 2000u);
    // With no event left to come, the wait ends the run instead of hanging.
    EXPECT_THROW(f.keyboard.wait_entry(), HostStop);
}

TEST(Keyboard, WaitAnyKeyDiscardsTypedAheadKeysAndTakesOneNewPress) {
    ScreenFixture f;
    f.type("ab");
    f.take_keys(2);
    f.type("cd");
    f.keyboard.wait_any_key();
    // a and b are already buffered at 2000 and get discarded. The wait then takes c at 3000 and
    // leaves d for the next reader.
    EXPECT_EQ(f.machine.now(), 3000u);
    EXPECT_EQ(f.keyboard.poll_key(), "");
    f.take_keys(1);
    EXPECT_EQ(f.keyboard.poll_key(), "d");
}

}  // namespace
}  // namespace quinzelot
