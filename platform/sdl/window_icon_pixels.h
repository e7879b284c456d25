#pragma once

#include <array>
#include <string_view>

namespace quinzelot {

inline constexpr int kWindowIconCells = 32;

// The program's icon on a grid of 32 x 32 cells, row 0 first: one character a cell, a hexadecimal
// colour index of the game's palette, or '.' where the icon is clear. Generated with the installed
// icons by tools/gen_icons.py.
const std::array<std::string_view, kWindowIconCells>& window_icon_cells();

}  // namespace quinzelot
