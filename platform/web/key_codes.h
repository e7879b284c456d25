#pragma once

#include <span>

#include "platform/host/pc_keyboard.h"

namespace quinzelot {

// A key of the browser's keyboard events, by its place (KeyboardEvent.code), and the PC key at
// that place.
struct KeyCode {
    const char* code;
    PcKey key;
};

// Every place of a PC keyboard that browsers name.
std::span<const KeyCode> page_key_codes();

}  // namespace quinzelot
