#pragma once

#include <cstdint>
#include <string_view>

#include "services/keyboard.h"
#include "services/text_screen.h"

namespace quinzelot {

// Thrown by the line editor on the break key; the program frame ends the program with "*Break*".
struct BreakKey {};

// Prints `prompt`, reads a line with the line editor, converts it to a 16-bit integer and asks
// again ("Redo from start") until the line is a valid number.
std::int16_t input_integer(Keyboard& keyboard, TextScreen& screen, std::string_view prompt);

}  // namespace quinzelot
