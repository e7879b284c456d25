#pragma once

#include <cstdint>

namespace quinzelot {

// The character codes below 32, and Esc, that the text screen acts on or the line editor reads as
// editing keys: named for what the text screen does with them, else for the key that types them.
enum class ControlCode : std::uint8_t {
    ctrl_b = 2,
    ctrl_c = 3,
    ctrl_e = 5,
    ctrl_f = 6,
    bell = 7,
    backspace = 8,
    tab = 9,
    line_feed = 10,
    home = 11,
    clear = 12,
    carriage_return = 13,
    ctrl_n = 14,
    ctrl_r = 18,
    ctrl_t = 20,
    ctrl_u = 21,
    escape = 27,
    cursor_right = 28,
    cursor_left = 29,
    cursor_up = 30,
    cursor_down = 31,
};

}  // namespace quinzelot
