#pragma once

#include <cstdint>
#include <string_view>

#include "services/machine.h"
#include "services/screen_state.h"

namespace quinzelot {

enum class LineEnd : bool { no = false, yes = true };
enum class CursorMode : bool { overwrite = false, insert = true };

// The text output of both screen modes: the grid of cells over the screen, the text cursor and
// colours, and the character rules (fit test, pending wrap, scrolling, control codes). In the
// pixel mode characters are painted into the pixels, so text and graphics are one picture.
class TextScreen {
  public:
    TextScreen(Machine& machine, ScreenState& state);

    // --- what the game calls ---
    // Switches to the 320 x 200 pixel screen (mode 7); any other mode is "Illegal function call".
    void set_screen_mode(std::int16_t mode);
    // Blanks the screen and homes the cursor; in mode 7 also resets the graphics cursor.
    void clear_screen();
    // Moves the cursor; a row or column off the grid is "Illegal function call".
    void locate_cursor(std::int16_t row, std::int16_t column);
    // Colour of later characters: 0..31 on the text screen, 0..15 in mode 7.
    void set_text_colour(std::int16_t foreground);
    // Writes `text` at the cursor after the fit test, then a line end if asked.
    void print_text(std::string_view text, LineEnd line_end);
    // Writes `value` in the number format: sign or blank, digits, one blank.
    void print_number(std::int16_t value, LineEnd line_end);

    // --- what keyboard input calls (no fit test, no line end of their own) ---
    // One byte through the character rules: control codes act, every other code is painted.
    void put_character(std::uint8_t code);
    // Paints `code` as a printable character, control codes included (the line editor's echo).
    void put_glyph(std::uint8_t code);
    // Every byte of `text` through put_character, in order.
    void put_text(std::string_view text);
    // The line end: column 1 of the next row, scrolling on the last rows.
    void new_line();
    // A short beep on the console bell.
    void sound_bell();
    // Shows the cursor at its cell: an underline in overwrite mode, the lower half in insert mode.
    void show_cursor(CursorMode mode);
    // Makes the cursor invisible, which it is at all times but while a line is edited.
    void hide_cursor();
    // One cell left; from column 1 to the last column of the row above.
    void cursor_back();

    // --- state that other services read ---
    ScreenMode mode() const { return m_state.display.mode; }
    int columns() const { return m_state.display.text_columns; }
    int rows() const { return m_state.display.text_rows; }
    int cursor_row() const { return m_state.cursor_row; }
    int cursor_column() const { return m_state.cursor_column; }

    // --- the program frame ---
    // Sets the start-up text mode back if the program changed it and places the cursor.
    void restore_startup_display();

    // The rows the text scrolls in: 1 .. rows - 1; the last row never scrolls.
    static constexpr int kViewportTop = 1;
    int viewport_bottom() const { return rows() - 1; }
    // The attribute byte stored with every character and blank on the text screen.
    std::uint8_t attribute() const;

  private:
    // What the display was at start-up, for the end step.
    struct StartupDisplay {
        ScreenMode mode;
        int columns;
        int rows;
        CursorShape cursor_shape;
    };

    void act_on_control(std::uint8_t code);
    void write_printable(std::uint8_t code);
    void paint_cell(int row, int column, std::uint8_t code);
    void blank_rows(int first_row, int last_row);
    void line_feed();
    void scroll();
    void write_tab();
    void clamp_pending_wrap();

    Machine& m_machine;
    ScreenState& m_state;
    StartupDisplay m_startup;
};

}  // namespace quinzelot
