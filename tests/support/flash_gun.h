#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "platform/seam/platform.h"
#include "services/call_costs.h"
#include "services/machine.h"
#include "services/pixel_graphics.h"

namespace quinzelot::test_programs {

// The game's idle pass in small, for the window's tests and benchmarks: the 3 x 2 gun drawn and
// at once erased by exclusive-or at the pointer's column on row 198, until the host stops the
// run. The screen is the same after every pass, so only a frame that keeps the marks of its
// interval shows the gun.
[[noreturn]] inline void flash_gun_until_stopped(Platform& platform) {
    Machine machine(platform);
    ScreenState screen;
    screen.display.mode = ScreenMode::pixels;
    platform.attach_display(screen.display);
    PixelGraphics graphics(machine, screen);
    std::array<std::uint8_t, 16> gun{};
    graphics.set_pixel({2, 1}, 15);
    graphics.draw_line({1, 2}, {3, 2}, 15, kSolidLine, kLineOnly);
    graphics.get_block({1, 1}, {3, 2}, gun, 0);
    graphics.draw_line({1, 1}, {3, 2}, 0, kSolidLine, kBoxFilled);
    for (;;) {
        machine.spend(call_costs::pointer_call_clocks);
        machine.spend(call_costs::clock_reading_clocks);
        const Point at{static_cast<std::int16_t>(std::min<int>(machine.mouse().x, 316)), 198};
        graphics.put_block(at, gun, 0, kBlockExclusiveOr);
        graphics.put_block(at, gun, 0, kBlockExclusiveOr);
    }
}

}  // namespace quinzelot::test_programs
