#pragma once

#include <cstddef>
#include <string>

#include "services/keyboard.h"
#include "services/text_screen.h"

namespace quinzelot {

// The most bytes an input line holds; a change that would make it longer beeps instead.
inline constexpr std::size_t kMaxLineLength = 255;

// Reads one line with the PC's line editor, echoing it from the text cursor on (from column 1
// of the next row if the cursor is in the pending-wrap state). Returns the line on Enter with
// the cursor left where it stood; on Ctrl+C or Ctrl+Break it moves the cursor behind the line
// and throws BreakKey. The cursor is visible only while the editor waits for a key.
std::string read_line(Keyboard& keyboard, TextScreen& screen);

}  // namespace quinzelot
