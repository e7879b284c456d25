#pragma once

#include <string>

#include "platform/seam/display.h"

namespace quinzelot {

// What the screen shows, as UTF-8: one line per text row, trailing blanks removed, each line
// ending in "\n". Text cells give their code page 437 glyph's character (0 and 255 a blank). In
// the pixel mode each 8 x 8 cell is read back as the glyph it shows in one colour on colour 0
// (the lowest code where glyphs look alike); a cell of colour 0 alone is a blank, and a cell
// that shows no glyph, or more than one colour besides 0, is U+FFFD.
std::string text_dump(const Display& display);

}  // namespace quinzelot
