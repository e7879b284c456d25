#pragma once

#include <cstdint>

namespace quinzelot {

// The BIOS scan codes of extended keys (character code 0) that the keyboard's readers know by
// name: the ends of the ranges a reader recognises, and the keys the line editor acts on.
enum class ScanCode : std::uint8_t {
    ctrl_2 = 0x03,
    shift_tab = 0x0F,
    alt_q = 0x10,
    alt_p = 0x19,
    alt_a = 0x1E,
    alt_l = 0x26,
    alt_z = 0x2C,
    alt_m = 0x32,
    f1 = 0x3B,
    f10 = 0x44,
    home = 0x47,
    page_up = 0x49,
    left = 0x4B,
    right = 0x4D,
    end = 0x4F,
    insert = 0x52,
    del = 0x53,
    ctrl_left = 0x73,
    ctrl_right = 0x74,
    ctrl_end = 0x75,
    f11 = 0x85,
    f12 = 0x86,
    alt_f12 = 0x8C,
};

}  // namespace quinzelot
