#pragma once

#include <cstdint>
#include <variant>

namespace quinzelot {

// One key going down or up, in the codes a PC keyboard and its BIOS produce for it.
struct KeyEvent {
    bool pressed = true;
    // The scan-code-set-1 make code the keyboard sends (the release byte is make_code | 80h);
    // `extended` marks the keys that send an E0h prefix first.
    std::uint8_t make_code = 0;
    bool extended = false;
    // The keyboard buffer entry the BIOS stores for a press; modifiers alone store none.
    bool stores_entry = false;
    std::uint8_t char_code = 0;
    std::uint8_t scan_code = 0;

    friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

// The pointing device as the pointer service reports it: column, row, button bits.
struct MouseState {
    std::int16_t x = 0;
    std::int16_t y = 0;
    std::uint16_t buttons = 0;

    friend bool operator==(const MouseState&, const MouseState&) = default;
};

using InputEvent = std::variant<KeyEvent, MouseState>;

}  // namespace quinzelot
