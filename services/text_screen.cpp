/*
 * Writes text at a cursor, as cells in text mode or as 8 by 8 glyphs in pixel mode, and also
 * switches, clears and restores the display. Printed items pass through put_text to put_character,
 * which parts control codes from printable bytes; the latter end in paint_cell, while line ends go
 * to line_feed and, at the bottom, to scroll. Position and colours live in the shared ScreenState.
 * The column may stand one past the last, which puts the wrap off until the next printable byte.
 * Clocks are charged before arguments are checked, so a refused call still costs its time.
 */
#include "services/text_screen.h"

#include <algorithm>
#include <string>

#include "platform/seam/font8x8.h"
#include "services/call_costs.h"
#include "services/control_codes.h"
#include "services/run_time_error.h"

namespace quinzelot {
namespace {

constexpr int kCellPixels = 8;
constexpr int kPixelColumns = kPixelWidth / kCellPixels;
constexpr std::uint8_t kBlank = 32;
constexpr std::uint8_t kStartupAttribute = 0x07;

// A code that is not listed here is drawn as a glyph. A code added here also needs a case in
// act_on_control, whose default does nothing.
bool is_control(std::uint8_t code) {
    switch (static_cast<ControlCode>(code)) {
        case ControlCode::bell:
        case ControlCode::tab:
        case ControlCode::line_feed:
        case ControlCode::home:
        case ControlCode::clear:
        case ControlCode::carriage_return:
        case ControlCode::cursor_right:
        case ControlCode::cursor_left:
        case ControlCode::cursor_up:
        case ControlCode::cursor_down:
            return true;
        default:
            return false;
    }
}

// Sign or blank, the digits without leading zeros, and one blank.
std::string format_number(std::int16_t value) {
    // As an int, -32768 can be negated. 42 gives " 42 " and -5 gives "-5 ".
    const int wide = value;
    std::string text(1, wide < 0 ? '-' : ' ');
    text += std::to_string(wide < 0 ? -wide : wide);
    text += ' ';
    return text;
}

[[noreturn]] void illegal_function_call() {
    throw RunTimeError{ErrorCode::illegal_function_call};
}

}  // namespace

// Records the display as it stands now, so construct this object before anything changes the mode,
// the size or the cursor shape that restore_startup_display is to bring back.
TextScreen::TextScreen(Machine& machine, ScreenState& state)
    : m_machine(machine),
      m_state(state),
      m_startup{state.display.mode, state.display.text_columns, state.display.text_rows,
                state.display.cursor.shape} {}

// Packs the colours into a text cell's attribute: foreground in bits 0 to 3, background in bits 4
// to 6, blink in bit 7. Foreground 20 on background 1 gives 0x04 | 0x10 | 0x80 = 0x94.
std::uint8_t TextScreen::attribute() const {
    const int blink = m_state.foreground >= 16 ? 0x80 : 0;
    return static_cast<std::uint8_t>((m_state.foreground & 15) | ((m_state.background & 7) << 4) |
                                     blink);
}

void TextScreen::set_screen_mode(std::int16_t mode) {
    m_machine.spend(call_costs::mode_switch_clocks);
    // Asking for the current mode keeps the picture, the colours and the graphics cursor. The one
    // real switch is to pixel mode; the way back is restore_startup_display.
    if (mode == static_cast<std::int16_t>(this->mode())) {
        return;
    }
    if (mode != static_cast<std::int16_t>(ScreenMode::pixels)) {
        illegal_function_call();
    }
    Display& display = m_state.display;
    display.fill_pixels(0);
    display.mode = ScreenMode::pixels;
    display.text_columns = kPixelColumns;
    display.text_rows = kTextRows;
    display.cursor.visible = false;
    m_state.foreground = 15;
    m_state.background = 0;
    m_state.graphics_cursor = ScreenState::kScreenCentre;
}

void TextScreen::clear_screen() {
    m_machine.spend(call_costs::screen_clear_clocks);
    blank_rows(kViewportTop, viewport_bottom());
    if (mode() == ScreenMode::pixels) {
        // The graphics viewport is the whole screen and its background colour 0.
        m_state.display.fill_pixels(0);
        m_state.graphics_cursor = ScreenState::kScreenCentre;
    }
    // The last row is blanked by a call of its own; the clear control code does not make this call
    // and blanks the viewport alone.
    blank_rows(rows(), rows());
    m_state.cursor_row = kViewportTop;
    m_state.cursor_column = 1;
}

void TextScreen::locate_cursor(std::int16_t row, std::int16_t column) {
    m_machine.spend(call_costs::text_control_clocks);
    // The pending-wrap column, columns() + 1, cannot be set from here. The test comes before both
    // assignments, so a refused call leaves the cursor where it was.
    if (row < 1 || row > rows() || column < 1 || column > columns()) {
        illegal_function_call();
    }
    m_state.cursor_row = row;
    m_state.cursor_column = column;
}

void TextScreen::set_text_colour(std::int16_t foreground) {
    m_machine.spend(call_costs::text_control_clocks);
    // Foregrounds 16 to 31 are the blinking ones, and blink exists only in a text cell's
    // attribute.
    const int highest = mode() == ScreenMode::pixels ? 15 : 31;
    if (foreground < 0 || foreground > highest) {
        illegal_function_call();
    }
    m_state.foreground = static_cast<std::uint8_t>(foreground);
}

void TextScreen::print_text(std::string_view text, LineEnd line_end) {
    m_machine.spend(call_costs::text_control_clocks);
    // The fit test is made once for the whole item: only an item that starts in column 1 may
    // wrap inside itself.
    const std::size_t free =
        static_cast<std::size_t>(std::max(0, columns() - (cursor_column() - 1)));
    // With 40 columns and the cursor in column 35, 6 bytes are free: a 6-byte item stays on the
    // row and leaves the cursor pending in column 41, while a 7-byte item starts on the next row.
    // In the pending state nothing is free, so any item but an empty one moves on.
    if (text.size() > free && cursor_column() > 1) {
        line_feed();
    }
    put_text(text);
    if (line_end == LineEnd::yes) {
        line_feed();
    }
}

void TextScreen::print_number(std::int16_t value, LineEnd line_end) {
    print_text(format_number(value), line_end);
}

void TextScreen::put_character(std::uint8_t code) {
    if (is_control(code)) {
        // Printable bytes are charged in write_printable instead. A tab pays both: this charge and
        // one for each blank it writes.
        m_machine.spend(call_costs::text_control_clocks);
        act_on_control(code);
    } else {
        write_printable(code);
    }
}

// Skips the control test, so a code that put_character would act on is drawn as its glyph.
void TextScreen::put_glyph(std::uint8_t code) {
    write_printable(code);
}

void TextScreen::put_text(std::string_view text) {
    for (const char byte : text) {
        put_character(static_cast<std::uint8_t>(byte));
    }
}

void TextScreen::new_line() {
    m_machine.spend(call_costs::text_control_clocks);
    // line_feed charges nothing itself, so that wraps and the line ends of printed items add no
    // clocks of their own.
    line_feed();
}

void TextScreen::sound_bell() {
    m_machine.spend(call_costs::text_control_clocks);
    m_machine.platform().bell(m_machine.now());
}

void TextScreen::show_cursor(CursorMode mode) {
    m_machine.spend(call_costs::text_control_clocks);
    TextCursor& cursor = m_state.display.cursor;
    cursor.visible = true;
    cursor.shape = mode == CursorMode::insert ? CursorShape::lower_half : CursorShape::underline;
    cursor.row = cursor_row();
    // In the pending-wrap state the cursor is shown in the last column, while the text position
    // stays pending. The shown position is a copy: text written later does not move it until the
    // next call.
    cursor.column = std::min(cursor_column(), columns());
}

void TextScreen::hide_cursor() {
    m_machine.spend(call_costs::text_control_clocks);
    m_state.display.cursor.visible = false;
}

void TextScreen::cursor_back() {
    m_machine.spend(call_costs::text_control_clocks);
    // With 40 columns, a pending column 41 counts as 40, so the step lands on 39. From column 1
    // the cursor goes to the end of the row above, even from the last row, where the cursor-left
    // code would stay; in row 1 it stops.
    clamp_pending_wrap();
    if (m_state.cursor_column > 1) {
        --m_state.cursor_column;
    } else if (m_state.cursor_row > 1) {
        --m_state.cursor_row;
        m_state.cursor_column = columns();
    }
}

void TextScreen::restore_startup_display() {
    Display& display = m_state.display;
    // If mode and size are still those of the start, the text, the colours and the text position
    // are kept, and only the cursor's look and place are set.
    const bool changed = display.mode != m_startup.mode ||
                         display.text_columns != m_startup.columns ||
                         display.text_rows != m_startup.rows;
    m_machine.spend(changed ? call_costs::mode_switch_clocks : call_costs::text_control_clocks);
    if (changed) {
        // Setting the mode again clears the screen and homes the text position.
        display.mode = m_startup.mode;
        display.text_columns = m_startup.columns;
        display.text_rows = m_startup.rows;
        display.cells.fill(TextCell{kBlank, kStartupAttribute});
        display.fill_pixels(0);
        // Attribute 0x07 is foreground 7 on background 0, so the same number serves as the
        // foreground colour.
        m_state.foreground = kStartupAttribute;
        m_state.background = 0;
        m_state.cursor_row = 1;
        m_state.cursor_column = 1;
    }
    display.cursor.visible = true;
    display.cursor.shape = m_startup.cursor_shape;
    display.cursor.row = cursor_row();
    display.cursor.column = std::min(cursor_column(), columns());
}

void TextScreen::act_on_control(std::uint8_t code) {
    int& row = m_state.cursor_row;
    int& column = m_state.cursor_column;
    // On the last row the cursor codes move sideways only: right stops at the last column, left at
    // column 1, and up and down do nothing.
    const bool on_last_row = row == rows();
    switch (static_cast<ControlCode>(code)) {
        case ControlCode::bell:
            m_machine.platform().bell(m_machine.now());
            break;
        case ControlCode::tab:
            write_tab();
            break;
        case ControlCode::line_feed:
        case ControlCode::carriage_return:
            // Either code alone ends the line, so a CR LF pair sent through put_text makes two
            // line ends.
            line_feed();
            break;
        case ControlCode::home:
            row = kViewportTop;
            column = 1;
            break;
        case ControlCode::clear:
            blank_rows(kViewportTop, viewport_bottom());
            row = kViewportTop;
            column = 1;
            break;
        case ControlCode::cursor_right:
            clamp_pending_wrap();
            if (column < columns()) {
                // At the end of the viewport's bottom row the cursor stays put: the cursor codes
                // never scroll.
                ++column;
            } else if (row != viewport_bottom() && !on_last_row) {
                ++row;
                column = 1;
            }
            break;
        case ControlCode::cursor_left:
            clamp_pending_wrap();
            if (column > 1) {
                --column;
            } else if (row != kViewportTop && !on_last_row) {
                --row;
                column = columns();
            }
            break;
        case ControlCode::cursor_up:
            clamp_pending_wrap();
            if (!on_last_row && row > kViewportTop) {
                --row;
            }
            break;
        case ControlCode::cursor_down:
            clamp_pending_wrap();
            if (!on_last_row && row < viewport_bottom()) {
                ++row;
            }
            break;
        default:
            break;
    }
}

void TextScreen::write_tab() {
    // At least one blank, then on to the next column of the form 8k + 1.
    do {
        // Each write moves the column that the loop tests. From column 5 four blanks lead to
        // column 9; from column 9 eight lead to 17.
        write_printable(kBlank);
    } while ((m_state.cursor_column - 1) % 8 != 0);
}

void TextScreen::write_printable(std::uint8_t code) {
    m_machine.spend(call_costs::character_clocks);
    // The wrap is made here, just before the next byte is painted, so a character in the last
    // column of the bottom row does not scroll the screen by itself.
    if (m_state.cursor_column > columns()) {
        line_feed();
    }
    paint_cell(m_state.cursor_row, m_state.cursor_column, code);
    ++m_state.cursor_column;
}

void TextScreen::paint_cell(int row, int column, std::uint8_t code) {
    Display& display = m_state.display;
    if (mode() == ScreenMode::text) {
        display.cell(row, column) = TextCell{code, attribute()};
        return;
    }
    const Glyph& glyph = font8x8()[code];
    // Rows and columns count from 1, pixels from 0: row 2, column 3 starts at x 16, y 8.
    const int left = (column - 1) * kCellPixels;
    const int top = (row - 1) * kCellPixels;
    for (int y = 0; y < kCellPixels; ++y) {
        const std::span<std::uint8_t> line =
            display.pixels_for_writing(top + y, left, left + kCellPixels);
        for (int x = 0; x < kCellPixels; ++x) {
            // Bit 7 of a glyph byte is its leftmost pixel. Clear bits are written as colour 0, so
            // a glyph replaces what was in its cell.
            const bool set = (glyph[static_cast<std::size_t>(y)] & (0x80 >> x)) != 0;
            line[static_cast<std::size_t>(x)] = set ? m_state.foreground : 0;
        }
    }
}

void TextScreen::blank_rows(int first_row, int last_row) {
    Display& display = m_state.display;
    if (mode() == ScreenMode::text) {
        // Blanks take the current colours, so a cleared or scrolled-in row shows the background
        // set at that moment. In pixel mode the rows become colour 0.
        const TextCell blank{kBlank, attribute()};
        for (int row = first_row; row <= last_row; ++row) {
            for (int column = 1; column <= columns(); ++column) {
                display.cell(row, column) = blank;
            }
        }
        return;
    }
    // The end row is exclusive: text rows 2 to 3 are pixel rows 8 up to, but not including, 24.
    display.fill_pixels((first_row - 1) * kCellPixels, last_row * kCellPixels, 0);
}

void TextScreen::line_feed() {
    m_state.cursor_column = 1;
    // The last row is tested first, as a step down from it would leave the screen. The cursor
    // returns to the viewport's bottom row, which the scroll has freed.
    if (m_state.cursor_row == rows()) {
        m_state.cursor_row = viewport_bottom();
        scroll();
    } else if (m_state.cursor_row == viewport_bottom()) {
        scroll();
    } else {
        ++m_state.cursor_row;
    }
}

void TextScreen::scroll() {
    Display& display = m_state.display;
    if (mode() == ScreenMode::text) {
        const auto row_start = [&](int row) {
            return display.cells.begin() + (row - 1) * display.text_columns;
        };
        // The ranges overlap. A forward copy is right here because the destination starts before
        // the source; each cell moves up together with its attribute, and the top row is lost.
        std::copy(row_start(kViewportTop + 1), row_start(viewport_bottom() + 1),
                  row_start(kViewportTop));
    } else {
        const auto pixel_row = [](int cell_row) { return (cell_row - 1) * kCellPixels; };
        display.move_pixel_rows(pixel_row(kViewportTop + 1), pixel_row(viewport_bottom() + 1),
                                pixel_row(kViewportTop));
    }
    // The move leaves the old text in the bottom row as well, so it must be blanked afterwards.
    blank_rows(viewport_bottom(), viewport_bottom());
}

void TextScreen::clamp_pending_wrap() {
    // A cursor move ends the pending-wrap state: the cursor counts as in the last column.
    m_state.cursor_column = std::min(m_state.cursor_column, columns());
}

}  // namespace quinzelot
