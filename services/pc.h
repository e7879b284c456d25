#pragma once

#include "services/clock.h"
#include "services/interrupts.h"
#include "services/keyboard.h"
#include "services/machine.h"
#include "services/numbers.h"
#include "services/pixel_graphics.h"
#include "services/program_frame.h"
#include "services/screen_state.h"
#include "services/shapes.h"
#include "services/text_screen.h"
#include "services/tone_output.h"

namespace quinzelot {

// The PC as the game sees it: every service, wired to one machine and one platform.
struct Pc {
    explicit Pc(Platform& platform);
    Pc(const Pc&) = delete;
    Pc& operator=(const Pc&) = delete;

    Machine machine;
    ScreenState screen_state;
    TextScreen text;
    Keyboard keyboard;
    Interrupts interrupts;
    Clock clock;
    Numbers numbers;
    PixelGraphics graphics;
    Shapes shapes;
    ToneOutput tones;
    ProgramFrame frame;
};

}  // namespace quinzelot
