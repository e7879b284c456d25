#pragma once

#include <algorithm>

#include "fuzz/service_errors.h"
#include "platform/seam/display.h"
#include "services/screen_state.h"

namespace quinzelot::fuzzing {

// The text cursor is on the grid: a row of the screen, a column of it or the pending-wrap
// column just past the last; the cursor the display shows, if shown, is on a cell.
inline void check_cursor_on_grid(const char* service, const ScreenState& state) {
    const Display& display = state.display;
    if (state.cursor_row < 1 || state.cursor_row > display.text_rows || state.cursor_column < 1 ||
        state.cursor_column > display.text_columns + 1) {
        fail(service, "the text cursor left the grid");
    }
    const TextCursor& shown = display.cursor;
    if (shown.visible && (shown.row < 1 || shown.row > display.text_rows || shown.column < 1 ||
                          shown.column > display.text_columns)) {
        fail(service, "the cursor shown is off the grid");
    }
}

// Text goes only where the mode keeps it: cells on the text screen (whose pixels stay black),
// pixels of the 16 colours in mode 7 (whose cells stay as they were at start).
inline void check_mode_memory(const char* service, const ScreenState& state) {
    const Display& display = state.display;
    if (display.mode == ScreenMode::text) {
        if (std::ranges::any_of(display.pixel_screen(),
                                [](std::uint8_t pixel) { return pixel != 0; })) {
            fail(service, "text output on the text screen changed the pixel screen");
        }
        return;
    }
    const TextCell blank;
    if (std::ranges::any_of(display.cells, [&](const TextCell& cell) {
            return cell.code != blank.code || cell.attribute != blank.attribute;
        })) {
        fail(service, "text output in mode 7 changed the text screen's cells");
    }
    if (std::ranges::any_of(display.pixel_screen(),
                            [](std::uint8_t pixel) { return pixel > 15; })) {
        fail(service, "a pixel holds no colour of the 16");
    }
}

}  // namespace quinzelot::fuzzing
