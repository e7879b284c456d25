#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/seam/input_event.h"

namespace quinzelot {

// The keys of the PC's enhanced (101/102-key) keyboard, with the codes it and its BIOS produce.
// Both platforms turn their input into these: the headless script by key names, the window from
// the host's key events.
enum class PcKey : std::uint8_t {
    // clang-format off
    esc, digit1, digit2, digit3, digit4, digit5, digit6, digit7, digit8, digit9, digit0,
    minus, equals, backspace, tab,
    q, w, e, r, t, y, u, i, o, p, left_bracket, right_bracket, enter, left_ctrl,
    a, s, d, f, g, h, j, k, l, semicolon, apostrophe, grave, left_shift, backslash,
    z, x, c, v, b, n, m, comma, period, slash, right_shift, keypad_multiply, left_alt, space,
    caps_lock, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, num_lock, scroll_lock,
    keypad_7, keypad_8, keypad_9, keypad_minus, keypad_4, keypad_5, keypad_6, keypad_plus,
    keypad_1, keypad_2, keypad_3, keypad_0, keypad_period, less_greater, f11, f12,
    keypad_enter, right_ctrl, keypad_divide, print_screen, right_alt,
    home, up, page_up, left, right, end, down, page_down, insert, del, pause,
    // clang-format on
};

// The modifier keys held down while a key is pressed.
struct Modifiers {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    friend bool operator==(const Modifiers&, const Modifiers&) = default;
};

// The event of `key` going down while `held` is down: its make code, and the keyboard buffer
// entry the BIOS stores for it (none for a modifier alone or a combination the BIOS ignores;
// Ctrl+Break stores the entry 0, 0; Ctrl+C 3, 2Eh).
KeyEvent key_press(PcKey key, Modifiers held);
// The event of `key` going up.
KeyEvent key_release(PcKey key);

// The press that types the code page 437 character `code` (1..255): on the US layout the key
// with the Shift it needs; characters the layout has no key for (such as the German letters)
// come as the BIOS gives a character typed on the numeric pad with Alt: the code with scan code 0.
KeyEvent character_press(std::uint8_t code);
KeyEvent character_release(std::uint8_t code);

// Whether `key` types a character when neither Ctrl nor Alt is held: such a press takes its
// character from the host's text input, so that the host's keyboard layout decides it.
bool types_text(PcKey key);
// The keys of the numeric pad that type a digit or the point with Num Lock on and move the
// cursor with it off.
bool is_keypad_digit(PcKey key);

}  // namespace quinzelot
