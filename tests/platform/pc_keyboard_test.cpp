/*
 * Checks how key presses, releases and typed characters become key events. A press is judged by
 * the character and scan code it stores, and by a separate flag saying whether it stores anything.
 * The make code is checked apart from these, since keys that store nothing still carry one. Typed
 * characters go the other way, from a character code back to a key that produces it.
 */
#include "platform/host/pc_keyboard.h"

#include <gtest/gtest.h>

namespace quinzelot {
namespace {

struct PressCase {
    PcKey key;
    Modifiers held;
    std::uint8_t char_code;
    std::uint8_t scan_code;
};

// The buffer entries the keys the game cares about store, as a PC BIOS gives them.
TEST(PcKeyboard, PressesStoreTheBiosEntry) {
    // Ctrl with a letter keeps the low five bits: c is 0x63, and 0x63 & 0x1F = 0x03. Ctrl+M
    // therefore gives 0x0D like Enter, and only the scan codes 0x32 and 0x1C tell them apart.
    // Ctrl+Pause stores an entry of two zeros, so zero codes must not be taken to mean that
    // nothing is stored.
    const PressCase cases[] = {
        {PcKey::a, {}, 0x61, 0x1E},
        {PcKey::a, {.shift = true}, 0x41, 0x1E},
        {PcKey::c, {.ctrl = true}, 0x03, 0x2E},
        {PcKey::x, {.alt = true}, 0x00, 0x2D},
        {PcKey::enter, {}, 0x0D, 0x1C},
        {PcKey::m, {.ctrl = true}, 0x0D, 0x32},
        {PcKey::backspace, {}, 0x08, 0x0E},
        {PcKey::esc, {}, 0x1B, 0x01},
        {PcKey::tab, {.shift = true}, 0x00, 0x0F},
        {PcKey::f1, {}, 0x00, 0x3B},
        {PcKey::f10, {.alt = true}, 0x00, 0x71},
        {PcKey::f12, {.ctrl = true}, 0x00, 0x8A},
        {PcKey::right, {}, 0xE0, 0x4D},
        {PcKey::left, {.ctrl = true}, 0xE0, 0x73},
        {PcKey::home, {.alt = true}, 0x00, 0x97},
        {PcKey::keypad_4, {}, 0x00, 0x4B},
        {PcKey::digit2, {.ctrl = true}, 0x00, 0x03},
        {PcKey::digit0, {.alt = true}, 0x00, 0x81},
        {PcKey::equals, {.alt = true}, 0x00, 0x83},
        {PcKey::pause, {.ctrl = true}, 0x00, 0x00},
        {PcKey::print_screen, {.ctrl = true}, 0x00, 0x72},
        {PcKey::space, {}, 0x20, 0x39},
    };
    for (const PressCase& c : cases) {
        const KeyEvent event = key_press(c.key, c.held);
        SCOPED_TRACE(static_cast<int>(c.key));
        EXPECT_TRUE(event.pressed);
        EXPECT_TRUE(event.stores_entry);
        EXPECT_EQ(event.char_code, c.char_code);
        EXPECT_EQ(event.scan_code, c.scan_code);
    }
}

TEST(PcKeyboard, ModifiersAndPauseAloneStoreNothingButStillSendTheirCodes) {
    for (PcKey key :
         {PcKey::left_shift, PcKey::right_ctrl, PcKey::left_alt, PcKey::pause, PcKey::caps_lock}) {
        const KeyEvent event = key_press(key, {});
        EXPECT_TRUE(event.pressed);
        EXPECT_FALSE(event.stores_entry);
        EXPECT_NE(event.make_code, 0);
    }
    // The left Ctrl key has the same make code on a PC keyboard, so the extended flag has to mark
    // the right one.
    EXPECT_EQ(key_press(PcKey::right_ctrl, {}).make_code, 0x1D);
    EXPECT_TRUE(key_press(PcKey::right_ctrl, {}).extended);
}

TEST(PcKeyboard, ReleasesStoreNothing) {
    const KeyEvent release = key_release(PcKey::a);
    EXPECT_FALSE(release.pressed);
    EXPECT_FALSE(release.stores_entry);
    // The release carries the plain make code, without the 0x80 bit; the pressed flag alone sets
    // it apart.
    EXPECT_EQ(release.make_code, 0x1E);
}

TEST(PcKeyboard, CharactersAreTypedWithTheKeysThatMakeThem) {
    struct Case {
        std::uint8_t code;
        std::uint8_t scan_code;
    };
    // 13 must come from Enter (0x1C), not Ctrl+M, and 1 from Ctrl+A. Shifted characters share
    // their key's scan code, as 3 and # do.
    const Case cases[] = {{'3', 0x04}, {'#', 0x04}, {'Q', 0x10}, {13, 0x1C},  {' ', 0x39},
                          {'&', 0x08}, {1, 0x1E},   {'~', 0x29}, {0x7F, 0x0E}};
    for (const Case& c : cases) {
        const KeyEvent event = character_press(c.code);
        EXPECT_TRUE(event.stores_entry);
        EXPECT_EQ(event.char_code, c.code);
        EXPECT_EQ(event.scan_code, c.scan_code) << int{c.code};
    }
    // No key of the layout types the German letters: they come as typed on the keypad.
    const KeyEvent umlaut = character_press(0x81);
    EXPECT_EQ(umlaut.char_code, 0x81);
    EXPECT_EQ(umlaut.scan_code, 0);
    EXPECT_FALSE(character_release(0x81).pressed);
    EXPECT_EQ(character_release(0x81).make_code, umlaut.make_code);
}

}  // namespace
}  // namespace quinzelot
