#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "services/drawing_codes.h"
#include "services/machine.h"
#include "services/screen_state.h"

namespace quinzelot {

// A pixel colour 0..15; -1 where a service allows it means the current text foreground colour.
using ColourIndex = std::int16_t;

// The point-level drawing services of the pixel screen. Each clips against the whole screen and
// raises "Illegal function call" when the screen is in a text mode.
class PixelGraphics {
  public:
    PixelGraphics(Machine& machine, ScreenState& state);

    void set_pixel(Point point, ColourIndex colour);
    // The colour at (x, y), or -1 off the screen.
    std::int16_t read_pixel(std::int16_t x, std::int16_t y);
    // A clipped line; `style` is a 16-bit pattern (kSolidLine draws every pixel) and `box` a
    // LineBox.
    void draw_line(Point from, Point to, ColourIndex colour, std::int16_t style, std::int16_t box);
    // Stores the rectangle between two corners as a pixel block into `array` from byte
    // `start_byte` on; the block must fit into the rest of the array.
    void get_block(Point corner_a, Point corner_b, std::span<std::uint8_t> array,
                   std::size_t start_byte);
    // Combines the pixel block stored in `array` from `start_byte` with the screen at `point`
    // by `action`, a BlockAction; never clipped.
    void put_block(Point point, std::span<const std::uint8_t> array, std::size_t start_byte,
                   std::int16_t action);

  private:
    Machine& m_machine;
    ScreenState& m_state;
};

}  // namespace quinzelot
