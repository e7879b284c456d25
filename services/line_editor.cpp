/*
 * Edits one input line in memory and mirrors each change on the text screen. A key wait yields a
 * buffer entry, two tables turn its character or scan code into an action, and the editor carries
 * that action out on the line and the edit index. Changes to the bytes are followed by a redraw
 * from the first changed byte, while plain moves only place the cursor. Screen cells are computed
 * from the cell where the line began, so that start must be recorded before the first key and
 * corrected whenever the screen scrolls.
 */
#include "services/line_editor.h"

#include <algorithm>
#include <optional>

#include "services/control_codes.h"
#include "services/line_input.h"
#include "services/scan_codes.h"

namespace quinzelot {
namespace {

// What a key does to the line, independent of which key asked for it: Ctrl+B and Ctrl+Left both
// give word_left. The two "nothing" values differ only in whether insert mode survives the key.
enum class Action {
    type,
    enter,
    backspace,
    del,
    left,
    right,
    home,
    end,
    word_left,
    word_right,
    delete_to_end,
    delete_line,
    switch_insert,
    tab,
    break_key,
    nothing,
    nothing_insert_off,
    bell,
};

// Maps a character code to its action. The default takes printable characters, but also any
// control code not listed here, which therefore enters the line as a byte.
Action action_of_character(std::uint8_t code) {
    switch (static_cast<ControlCode>(code)) {
        case ControlCode::carriage_return:
            return Action::enter;
        case ControlCode::backspace:
            return Action::backspace;
        case ControlCode::cursor_left:
            return Action::left;
        case ControlCode::cursor_right:
            return Action::right;
        case ControlCode::home:
            return Action::home;
        case ControlCode::ctrl_n:
            return Action::end;
        case ControlCode::ctrl_b:
            return Action::word_left;
        case ControlCode::ctrl_f:
            return Action::word_right;
        case ControlCode::ctrl_e:
            return Action::delete_to_end;
        case ControlCode::escape:
        case ControlCode::ctrl_u:
            return Action::delete_line;
        case ControlCode::ctrl_r:
            return Action::switch_insert;
        case ControlCode::tab:
            return Action::tab;
        case ControlCode::ctrl_c:
            return Action::break_key;
        case ControlCode::line_feed:
            return Action::nothing_insert_off;
        // Ctrl+T would switch a function-key legend that nothing here shows.
        case ControlCode::ctrl_t:
            return Action::nothing;
        case ControlCode::bell:
        case ControlCode::clear:
        case ControlCode::cursor_up:
        case ControlCode::cursor_down:
            return Action::bell;
        default:
            return Action::type;
    }
}

// Maps the scan code of a recognised extended key; unrecognised ones are dropped in next_key and
// never get here. No case gives Action::type, so a scan code cannot end up in the line as a
// character.
Action action_of_scan_code(std::uint8_t scan) {
    switch (static_cast<ScanCode>(scan)) {
        case ScanCode::left:
            return Action::left;
        case ScanCode::right:
            return Action::right;
        case ScanCode::home:
            return Action::home;
        case ScanCode::end:
            return Action::end;
        case ScanCode::ctrl_left:
            return Action::word_left;
        case ScanCode::ctrl_right:
            return Action::word_right;
        case ScanCode::ctrl_end:
            return Action::delete_to_end;
        case ScanCode::del:
            return Action::del;
        case ScanCode::insert:
            return Action::switch_insert;
        case ScanCode::f11:
        case ScanCode::f12:
            return Action::nothing;
        default:
            // F1 to F10 are tested as one range, which relies on their scan codes being
            // consecutive. Other recognised keys without an editing function beep.
            return scan >= static_cast<std::uint8_t>(ScanCode::f1) &&
                           scan <= static_cast<std::uint8_t>(ScanCode::f10)
                       ? Action::nothing
                       : Action::bell;
    }
}

// Cursor moves, the larger deletions and the keys that end the input drop back to overwriting.
// Typing, Tab, Backspace, Del and beeping keys keep the mode, and switch_insert must stay out of
// this list or its toggle could never turn insert mode off.
bool switches_insert_off(Action action) {
    switch (action) {
        case Action::enter:
        case Action::nothing_insert_off:
        case Action::home:
        case Action::end:
        case Action::left:
        case Action::right:
        case Action::word_left:
        case Action::word_right:
        case Action::delete_to_end:
        case Action::delete_line:
        case Action::break_key:
            return true;
        default:
            return false;
    }
}

// Only ASCII digits and letters make up words. Bytes from 128 up fail all three ranges whether
// char is signed or not, so accented letters act as separators.
bool is_word_byte(char byte) {
    return (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
           (byte >= 'a' && byte <= 'z');
}

// Holds the state of one line. The edit index stays within 0 to m_line.size(), where the size
// itself means "behind the last byte". Code that changes m_line passes the old length to
// show_change, so that cells the line has left get blanked.
class LineEditor {
  public:
    LineEditor(Keyboard& keyboard, TextScreen& screen) : m_keyboard(keyboard), m_screen(screen) {}

    std::string read() {
        if (m_screen.cursor_column() > m_screen.columns()) {
            m_screen.new_line();
        }
        // Taken only after the wrap above is resolved, because cell_of needs a start column that
        // really exists on the screen.
        m_start_row = m_screen.cursor_row();
        m_start_column = m_screen.cursor_column();
        for (;;) {
            const std::optional<std::pair<Action, std::uint8_t>> key = next_key();
            if (!key) {
                continue;
            }
            const auto [action, code] = *key;
            if (switches_insert_off(action)) {
                m_insert = false;
            }
            // Enter returns before act, so the cursor is not moved and the whole line is returned
            // even when the edit index is in its middle.
            if (action == Action::enter) {
                return m_line;
            }
            act(action, code);
        }
    }

  private:
    struct Cell {
        int row;
        int column;
    };

    // Waits for a key with the cursor showing; unrecognised extended keys give nothing.
    std::optional<std::pair<Action, std::uint8_t>> next_key() {
        m_screen.show_cursor(m_insert ? CursorMode::insert : CursorMode::overwrite);
        const KeyEntry entry = m_keyboard.wait_entry();
        m_screen.hide_cursor();
        switch (kind_of(entry)) {
            case EntryKind::character:
                return std::pair{action_of_character(entry.char_code), entry.char_code};
            case EntryKind::extended:
                return std::pair{action_of_scan_code(entry.scan_code), entry.scan_code};
            case EntryKind::ctrl_break:
                // Ctrl+Break leaves an entry without a character, so it is given the code of
                // Ctrl+C and takes the same path.
                return std::pair{Action::break_key, static_cast<std::uint8_t>(ControlCode::ctrl_c)};
            case EntryKind::unrecognised:
                break;
        }
        return std::nullopt;
    }

    void act(Action action, std::uint8_t code) {
        switch (action) {
            case Action::type:
                put_byte(static_cast<char>(code));
                break;
            // From index 3 this writes five blanks and stops at 8; from index 8 it writes eight.
            // In overwrite mode the blanks replace existing bytes. A full line makes put_byte
            // return false, which ends the loop after a single beep.
            case Action::tab:
                // Blanks up to the next multiple of 8 bytes, at least one.
                while (put_byte(' ') && m_edit_index % 8 != 0) {
                }
                break;
            case Action::backspace:
                backspace();
                break;
            case Action::del:
                if (m_edit_index < m_line.size()) {
                    erase(m_edit_index);
                }
                break;
            case Action::left:
                // The index is unsigned, so at 0 it must not be decremented: it would wrap to a
                // huge value.
                m_edit_index -= m_edit_index > 0 ? 1 : 0;
                place_cursor();
                break;
            case Action::right:
                if (m_edit_index < m_line.size()) {
                    ++m_edit_index;
                    place_cursor();
                } else {
                    // At the end of the line, moving right appends a real blank that becomes part
                    // of the returned line.
                    put_byte(' ');
                }
                break;
            case Action::home:
                m_edit_index = 0;
                place_cursor();
                break;
            case Action::end:
                m_edit_index = m_line.size();
                place_cursor();
                break;
            case Action::word_left:
                word_left();
                break;
            case Action::word_right:
                word_right();
                break;
            case Action::delete_to_end:
                truncate(m_edit_index);
                break;
            case Action::delete_line:
                // The index is reset first because truncate ends by placing the cursor at it.
                m_edit_index = 0;
                truncate(0);
                break;
            case Action::switch_insert:
                m_insert = !m_insert;
                break;
            case Action::break_key:
                // The cursor goes behind the line before the throw, so that later output does not
                // start in the middle of the echoed text.
                m_edit_index = m_line.size();
                place_cursor();
                throw BreakKey{};
            case Action::bell:
                m_screen.sound_bell();
                break;
            case Action::enter:
            case Action::nothing:
            case Action::nothing_insert_off:
                break;
        }
    }

    // Types one byte at the cursor; false, with a beep, when the line is full.
    bool put_byte(char byte) {
        const std::size_t old_length = m_line.size();
        // Only a byte that lengthens the line is checked against the limit, so overwriting still
        // works in a line of 255 bytes.
        if (m_insert || m_edit_index == old_length) {
            if (old_length == kMaxLineLength) {
                m_screen.sound_bell();
                return false;
            }
            m_line.insert(m_edit_index, 1, byte);
        } else {
            m_line[m_edit_index] = byte;
        }
        // Advanced before the redraw, which leaves the cursor at the new index; the changed byte
        // is therefore the one before it.
        ++m_edit_index;
        show_change(m_edit_index - 1, old_length);
        return true;
    }

    // At index 0 there is no byte to the left, so the first byte of a non-empty line is deleted
    // instead: "abc" becomes "bc".
    void backspace() {
        if (m_edit_index > 0) {
            --m_edit_index;
            erase(m_edit_index);
        } else if (!m_line.empty()) {
            erase(0);
        }
    }

    // Removes one byte; `index` must be below the line's length. The edit index is left alone, so
    // backspace lowers it beforehand.
    void erase(std::size_t index) {
        const std::size_t old_length = m_line.size();
        m_line.erase(index, 1);
        show_change(index, old_length);
    }

    // `length` must not exceed the current length, since resize would otherwise pad the line with
    // NUL bytes.
    void truncate(std::size_t length) {
        const std::size_t old_length = m_line.size();
        m_line.resize(length);
        show_change(length, old_length);
    }

    // Skips separators, then the word before them, and stops on its first byte. In "ab, cd" index
    // 6 goes to 4, and 4 goes to 0.
    void word_left() {
        std::size_t index = m_edit_index;
        while (index > 0 && !is_word_byte(m_line[index - 1])) {
            --index;
        }
        while (index > 0 && is_word_byte(m_line[index - 1])) {
            --index;
        }
        m_edit_index = index;
        place_cursor();
    }

    // Skips the rest of the current word, then the separators, and stops on the next word or at
    // the end. In "ab, cd" index 0 goes to 4, and 4 goes to 6.
    void word_right() {
        std::size_t index = m_edit_index;
        while (index < m_line.size() && is_word_byte(m_line[index])) {
            ++index;
        }
        while (index < m_line.size() && !is_word_byte(m_line[index])) {
            ++index;
        }
        m_edit_index = index;
        place_cursor();
    }

    // Rewrites the cells from the first changed byte on, blanks those the line no longer
    // reaches, and puts the cursor on the cell of the edit index.
    void show_change(std::size_t first_changed, std::size_t old_length) {
        // The longer of the two lengths is the bound: after a deletion from 5 bytes to 4, index 4
        // is still visited and gets a blank.
        const std::size_t end = std::max(m_line.size(), old_length);
        for (std::size_t index = first_changed; index < end; ++index) {
            if (go_to(index)) {
                m_screen.put_glyph(index < m_line.size() ? static_cast<std::uint8_t>(m_line[index])
                                                         : std::uint8_t{' '});
            }
        }
        place_cursor();
    }

    // When the edit index has no cell of its own, the cursor is parked in the bottom right corner.
    // Bytes beyond that point are still kept in the line, only not shown.
    void place_cursor() {
        if (!go_to(m_edit_index)) {
            m_screen.locate_cursor(static_cast<std::int16_t>(m_screen.rows()),
                                   static_cast<std::int16_t>(m_screen.columns()));
        }
    }

    // Moves the text cursor to the cell of byte `index`, scrolling the line up when it reaches
    // past the scrolling area. A line begun on the last row, which never scrolls, ends there:
    // false for a byte beyond it.
    bool go_to(std::size_t index) {
        Cell cell = cell_of(index);
        if (m_start_row > m_screen.viewport_bottom()) {
            if (cell.row > m_start_row) {
                return false;
            }
        } else {
            // Each pass scrolls by one row, so the start of the line moves up with it. Without the
            // decrement the cell would never change and the loop would not end.
            while (cell.row > m_screen.viewport_bottom()) {
                m_screen.locate_cursor(static_cast<std::int16_t>(m_screen.viewport_bottom()), 1);
                m_screen.new_line();
                --m_start_row;
                cell = cell_of(index);
            }
        }
        m_screen.locate_cursor(static_cast<std::int16_t>(cell.row),
                               static_cast<std::int16_t>(cell.column));
        return true;
    }

    // Counts cells from column 1 of the start row. With 80 columns and a start in column 75, index
    // 5 gives offset 79, column 80 of the same row; index 6 gives offset 80, column 1 of the next
    // row.
    Cell cell_of(std::size_t index) const {
        const int columns = m_screen.columns();
        const int offset = m_start_column - 1 + static_cast<int>(index);
        return {m_start_row + offset / columns, offset % columns + 1};
    }

    Keyboard& m_keyboard;
    TextScreen& m_screen;
    std::string m_line;
    std::size_t m_edit_index = 0;
    bool m_insert = false;
    // Screen position of byte 0, with rows and columns counted from 1. The row falls as go_to
    // scrolls; the column stays fixed.
    int m_start_row = 1;
    int m_start_column = 1;
};

}  // namespace

// A new editor for each call, so a line starts empty and in overwrite mode.
std::string read_line(Keyboard& keyboard, TextScreen& screen) {
    return LineEditor(keyboard, screen).read();
}

}  // namespace quinzelot
