/*
 * Plays recorded key sequences into the line editor and checks the returned bytes, the screen
 * cells, the cursor and the number of beeps. Keys are queued on the fixture before read_line runs,
 * since read_line itself lets the machine deliver them and returns only at the end of the line or
 * by throwing on a break key. The longer tests cover what happens when a line wraps, reaches 255
 * bytes, scrolls the screen or sits on the bottom row. The line and its picture on the screen are
 * checked separately because they can differ.
 */
#include "services/line_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/line_input.h"
#include "support/screen_fixture.h"

namespace quinzelot {
namespace {

using testing::ScreenFixture;

// 28 characters long, so a prompt that starts in column 16 ends in column 43 and the typed line
// begins in column 44. The expected columns below count from there.
constexpr std::string_view kPrompt = "Schwierigkeitsgrad (1 - 5): ";

// A sequence of key presses, built the way a user types them.
struct Keys {
    std::vector<KeyEvent> presses;

    // Sends each byte as a plain character, which lets a test type control codes directly. The
    // cast to an unsigned byte keeps codes from 0x80 up from turning negative. Returning the
    // object allows t and k calls to be chained in typing order.
    Keys& t(std::string_view text) {
        for (const char byte : text) {
            presses.push_back(character_press(static_cast<std::uint8_t>(byte)));
        }
        return *this;
    }
    // Used for keys that have no character of their own, such as Home, or that need Ctrl, Alt or
    // Shift held.
    Keys& k(PcKey key, Modifiers held = {}) {
        presses.push_back(key_press(key, held));
        return *this;
    }
};

// Adds no Enter, so the caller has to end the line itself.
void queue(ScreenFixture& f, const Keys& keys) {
    for (const KeyEvent& press : keys.presses) {
        f.press(press);
    }
}

// The prompt at (18, 16), as the game asks for the difficulty.
void prompt_at_18_16(ScreenFixture& f) {
    f.screen.locate_cursor(18, 16);
    f.screen.put_text(kPrompt);
}

TEST(LineEditor, Keys) {
    struct Case {
        const char* name;
        Keys keys;
        std::string line;
        // Where a key can shorten the line, this holds extra blanks behind the text, which proves
        // that the freed cells were cleared on the screen.
        std::string shown;  // row 18 from column 44 on
        int cursor_column;  // on row 18 after Enter
        int bells = 0;
    };
    const Modifiers ctrl{.ctrl = true};
    // Some literals are split, as in "\x12" "9", because a hex escape would otherwise swallow the
    // 9, b or d that follows. Two cases traced: "a" and a tab fill up to the next multiple of 8,
    // so the line has 8 bytes and the cursor stands in column 44 + 8 = 52. In "ab cd ef" two jumps
    // left go from the end to e and then to c, X replaces the c, and the cursor ends behind it in
    // column 44 + 4 = 48.
    const Case cases[] = {
        {"digit", Keys().t("3"), "3", "3 ", 45},
        {"backspace on an empty line", Keys().k(PcKey::backspace).t("5"), "5", "5 ", 45},
        {"left at the start", Keys().k(PcKey::left).t("5"), "5", "5 ", 45},
        {"del at the end", Keys().t("12").k(PcKey::del), "12", "12 ", 46},
        {"backspace in the line", Keys().t("123").k(PcKey::left).k(PcKey::backspace), "13", "13 ",
         45},
        {"ctrl h", Keys().t("123").k(PcKey::h, ctrl), "12", "12 ", 46},
        {"backspace at the start deletes under the cursor",
         Keys().t("12").k(PcKey::home).k(PcKey::backspace), "2", "2 ", 44},
        {"del in the line", Keys().t("123").k(PcKey::home).k(PcKey::del), "23", "23 ", 44},
        {"overwrite", Keys().t("123").k(PcKey::home).t("9"), "923", "923", 45},
        {"insert", Keys().t("123").k(PcKey::home).k(PcKey::insert).t("9"), "9123", "9123", 45},
        {"ctrl r switches insert",
         Keys().t("123\x0b\x12"
                  "9"),
         "9123", "9123", 45},
        {"insert twice is overwrite",
         Keys()
             .t("123")
             .k(PcKey::home)
             .t("\x12\x12"
                "9"),
         "923", "923", 45},
        {"home switches insert off",
         Keys().t("123").k(PcKey::home).k(PcKey::insert).t("9").k(PcKey::home).t("8"), "8123",
         "8123", 45},
        {"backspace keeps insert",
         Keys().t("abc").k(PcKey::left).k(PcKey::insert).k(PcKey::backspace).t("x"), "axc", "axc",
         46},
        {"del keeps insert", Keys().t("abc").k(PcKey::home).k(PcKey::insert).k(PcKey::del).t("x"),
         "xbc", "xbc", 45},
        {"ctrl left twice", Keys().t("ab cd ef").k(PcKey::left, ctrl).k(PcKey::left, ctrl).t("X"),
         "ab Xd ef", "ab Xd ef", 48},
        {"ctrl left passes blanks", Keys().t("ab  ").k(PcKey::left, ctrl).t("X"), "Xb  ", "Xb  ",
         45},
        {"ctrl b", Keys().t("ab cd\x02X"), "ab Xd", "ab Xd", 48},
        {"ctrl right", Keys().t("ab cd ef").k(PcKey::home).k(PcKey::right, ctrl).t("X"), "ab Xd ef",
         "ab Xd ef", 48},
        {"ctrl f twice", Keys().t("ab,.cd ef\x0b\x06\x06X"), "ab,.cd Xf", "ab,.cd Xf", 52},
        {"ctrl right to the end",
         Keys().t("ab cd").k(PcKey::home).k(PcKey::right, ctrl).k(PcKey::right, ctrl).t("X"),
         "ab cdX", "ab cdX", 50},
        {"ctrl end",
         Keys().t("abcdef").k(PcKey::home).k(PcKey::right).k(PcKey::right).k(PcKey::end, ctrl),
         "ab", "ab     ", 46},
        {"ctrl e", Keys().t("abcdef").k(PcKey::home).k(PcKey::right).t("\x05"), "a", "a     ", 45},
        {"esc", Keys().t("abc").k(PcKey::esc).t("d"), "d", "d  ", 45},
        {"ctrl u",
         Keys().t("abc\x15"
                  "d"),
         "d", "d  ", 45},
        {"tab", Keys().t("a\t"), "a       ", "a       ", 52},
        {"tab at a multiple of 8", Keys().t("abcdefgh\t"), "abcdefgh        ", "abcdefgh        ",
         60},
        {"tab inserts", Keys().t("ab").k(PcKey::home).k(PcKey::insert).t("\t"), "        ab",
         "        ab", 52},
        {"tab overwrites", Keys().t("abcdefghij").k(PcKey::home).t("x\t"), "x       ij",
         "x       ij", 52},
        {"right at the end appends a blank", Keys().t("a").k(PcKey::right).t("b"), "a b", "a b",
         47},
        {"right in the line", Keys().t("abc").k(PcKey::home).k(PcKey::right).t("X"), "aXc", "aXc",
         46},
        {"ctrl ] and ctrl \\", Keys().t("abc\x1d\x1d\x1c\x1dX"), "aXc", "aXc", 46},
        {"ctrl k and ctrl n", Keys().t("abc\x0bX\x0eY"), "XbcY", "XbcY", 48},
        {"end", Keys().t("abc").k(PcKey::home).k(PcKey::end).t("d"), "abcd", "abcd", 48},
        {"ctrl j does nothing", Keys().t("ab").k(PcKey::enter, ctrl).t("c"), "abc", "abc", 47},
        {"ctrl t does nothing",
         Keys().t("a\x14"
                  "b"),
         "ab", "ab", 46},
        {"function keys do nothing", Keys().t("a").k(PcKey::f1).k(PcKey::f12), "a", "a ", 45},
        {"unknown extended keys do nothing", Keys().t("a").k(PcKey::up, ctrl).k(PcKey::keypad_5),
         "a", "a ", 45},
        {"cursor up beeps", Keys().t("a").k(PcKey::up), "a", "a ", 45, 1},
        {"alt x and shift tab beep",
         Keys().k(PcKey::x, {.alt = true}).k(PcKey::tab, {.shift = true}), "", " ", 44, 2},
        {"ctrl g, l, ^ and _ beep", Keys().t("\x07\x0c\x1e\x1f"), "", " ", 44, 4},
        {"control bytes are typed and shown as glyphs", Keys().t("\x01\x04\x1a\x7f"),
         "\x01\x04\x1a\x7f", "\x01\x04\x1a\x7f", 48},
        {"code page 437 letters", Keys().t("\x81\x94\xe1"), "\x81\x94\xe1", "\x81\x94\xe1", 47},
        {"enter leaves the cursor where it was", Keys().t("123").k(PcKey::home), "123", "123", 44},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenFixture f;
        prompt_at_18_16(f);
        queue(f, c.keys);
        // Enter ends the line in each case and leaves the cursor in its column, so cursor_column
        // shows where the last editing key had put it.
        f.press(PcKey::enter);
        EXPECT_EQ(read_line(f.keyboard, f.screen), c.line);
        EXPECT_EQ(f.row_text(18, 44, static_cast<int>(c.shown.size())), c.shown);
        EXPECT_EQ(f.screen.cursor_row(), 18);
        EXPECT_EQ(f.screen.cursor_column(), c.cursor_column);
        EXPECT_EQ(f.bells(), c.bells);
        // The editor has to hide the cursor again before it returns.
        EXPECT_FALSE(f.state.display.cursor.visible);
    }
}

TEST(LineEditor, CtrlMEndsTheLineToo) {
    ScreenFixture f;
    // The 8 is queued behind the end of the line to show that the editor does not read ahead.
    queue(f, Keys().t("7").k(PcKey::m, {.ctrl = true}).t("8"));
    EXPECT_EQ(read_line(f.keyboard, f.screen), "7");
    // The key after the line is left for the next reader.
    f.take_keys(1);
    EXPECT_EQ(f.keyboard.poll_key(), "8");
}

TEST(LineEditor, CursorIsVisibleOnlyWhileWaitingAndShowsTheInsertMode) {
    ScreenFixture f;
    std::vector<std::pair<bool, CursorShape>> seen;
    // The listener runs as each key arrives, which is the one moment when the editor is waiting
    // and its cursor can be observed.
    f.machine.add_key_listener([&](const KeyEvent&) {
        seen.emplace_back(f.state.display.cursor.visible, f.state.display.cursor.shape);
    });
    prompt_at_18_16(f);
    queue(f, Keys().t("a").k(PcKey::insert).t("b").k(PcKey::home).k(PcKey::enter));
    read_line(f.keyboard, f.screen);
    using S = CursorShape;
    // Each entry shows the cursor before its key takes effect. Insert is therefore still seen with
    // the underline, b and Home with the lower half, and Enter with the underline again, because
    // Home switched insert mode off.
    EXPECT_EQ(seen, (std::vector<std::pair<bool, S>>{{true, S::underline},
                                                     {true, S::underline},
                                                     {true, S::lower_half},
                                                     {true, S::lower_half},
                                                     {true, S::underline}}));
    EXPECT_FALSE(f.state.display.cursor.visible);
}

TEST(LineEditor, TheLineHoldsAtMost255BytesAndBeepsBeyond) {
    ScreenFixture f;
    prompt_at_18_16(f);
    // The four beeps are the 256th x, the Right key that would append a blank at the end, and then
    // y and the tab, which would both insert into a full line. After Insert is pressed again, z
    // only overwrites the first byte, which a full line still allows.
    queue(f, Keys()
                 .t(std::string(256, 'x'))
                 .k(PcKey::right)
                 .k(PcKey::home)
                 .k(PcKey::insert)
                 .t("y\t")
                 .k(PcKey::insert)
                 .t("z"));
    f.press(PcKey::enter);
    const std::string line = read_line(f.keyboard, f.screen);
    EXPECT_EQ(line, "z" + std::string(254, 'x'));
    EXPECT_EQ(f.bells(), 4);
    // 37 cells on row 18, then whole rows: the last byte is in row 21, column 58.
    EXPECT_EQ(f.row_text(21, 1, 59), std::string(58, 'x') + " ");
    EXPECT_EQ(f.row_text(18, 44, 1), "z");
}

TEST(LineEditor, LineAfterAPromptEndingInTheLastColumnStartsOnTheNextRow) {
    ScreenFixture f;
    f.screen.locate_cursor(18, 53);
    f.screen.put_text(kPrompt);
    // Text that fills the last column leaves the cursor in column 81, a position past the row. The
    // editor has to turn this into column 1 of the next row before it shows the first byte.
    ASSERT_EQ(f.screen.cursor_column(), 81);
    queue(f, Keys().t("5").k(PcKey::enter));
    EXPECT_EQ(read_line(f.keyboard, f.screen), "5");
    EXPECT_EQ(f.row_text(19, 1, 2), "5 ");
    EXPECT_EQ(f.screen.cursor_row(), 19);
    EXPECT_EQ(f.screen.cursor_column(), 2);
}

TEST(LineEditor, CursorNeverRestsPastTheLastColumn) {
    ScreenFixture f;
    f.screen.locate_cursor(18, 79);
    // a and b fill columns 79 and 80. The cursor then belongs in column 81, which does not exist
    // on the screen, so it moves on to row 19 at once and not with the next byte.
    queue(f, Keys().t("ab").k(PcKey::enter));
    EXPECT_EQ(read_line(f.keyboard, f.screen), "ab");
    EXPECT_EQ(f.row_text(18, 79, 2), "ab");
    EXPECT_EQ(f.screen.cursor_row(), 19);
    EXPECT_EQ(f.screen.cursor_column(), 1);
}

TEST(LineEditor, ALineOnRow24ScrollsAsItGrowsAndStaysEditable) {
    ScreenFixture f;
    // Gives each row its own letter, from A in row 1 to Y in row 25, so that a scrolled row can be
    // told from one that stayed.
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
            f.state.display.cell(row, column).code = static_cast<std::uint8_t>('A' + row - 1);
        }
    }
    f.screen.locate_cursor(24, 71);
    // Ten bytes fill row 24; the cursor behind them needs a new row.
    queue(f, Keys().t("0123456789").k(PcKey::end));
    f.press(PcKey::enter);
    EXPECT_EQ(read_line(f.keyboard, f.screen), "0123456789");
    // The scroll moved the line up to row 23. Row 22 now shows W, which was row 23 before, and row
    // 25 keeps its Y because it takes no part in the scrolling.
    EXPECT_EQ(f.row_text(23, 71, 10), "0123456789");
    EXPECT_EQ(f.whole_row(24), std::string(80, ' '));
    EXPECT_EQ(f.whole_row(22), std::string(80, 'W'));
    EXPECT_EQ(f.row_text(23, 1, 70), std::string(70, 'X'));
    EXPECT_EQ(f.whole_row(25), std::string(80, 'Y'));
    EXPECT_EQ(f.screen.cursor_row(), 24);
    EXPECT_EQ(f.screen.cursor_column(), 1);

    // Growing on: the cells follow the scrolled line, Home finds its start.
    ScreenFixture g;
    g.screen.locate_cursor(24, 75);
    // Six digits fit in columns 75 to 80 and the other four go to the new row after the scroll.
    // Home must then find row 23, not the row where typing began. X replaces the 0 there, and
    // Backspace at the end removes the 9, which leaves the cursor in column 4.
    queue(g, Keys().t("0123456789").k(PcKey::home).t("X").k(PcKey::end).k(PcKey::backspace));
    g.press(PcKey::enter);
    EXPECT_EQ(read_line(g.keyboard, g.screen), "X12345678");
    EXPECT_EQ(g.row_text(23, 75, 6), "X12345");
    EXPECT_EQ(g.row_text(24, 1, 5), "678  ");
    EXPECT_EQ(g.screen.cursor_column(), 4);
}

TEST(LineEditor, ALineOnRow25EndsWithTheRow) {
    ScreenFixture f;
    f.screen.locate_cursor(25, 78);
    // Three cells are left from column 78, so d enters the line without ever being shown. The
    // screen does not scroll to make room for it, and Home and X still work on the visible part.
    queue(f, Keys().t("abcd").k(PcKey::home).t("X"));
    f.press(PcKey::enter);
    EXPECT_EQ(read_line(f.keyboard, f.screen), "Xbcd");
    EXPECT_EQ(f.row_text(25, 78, 3), "Xbc");
    EXPECT_EQ(f.whole_row(24), std::string(80, ' '));
}

TEST(LineEditor, BreakKeysMoveTheCursorBehindTheLineAndThrow) {
    // Ctrl+C and Ctrl+Break have to behave alike.
    for (const KeyEvent& break_key :
         {key_press(PcKey::c, {.ctrl = true}), key_press(PcKey::pause, {.ctrl = true})}) {
        ScreenFixture f;
        prompt_at_18_16(f);
        // Home puts the cursor in column 44, so the 46 expected below can only come from the
        // editor moving it behind both digits before it throws. Whatever is printed next then does
        // not overwrite the line.
        queue(f, Keys().t("12").k(PcKey::home));
        f.press(break_key);
        EXPECT_THROW(read_line(f.keyboard, f.screen), BreakKey);
        EXPECT_EQ(f.screen.cursor_row(), 18);
        EXPECT_EQ(f.screen.cursor_column(), 46);
        EXPECT_FALSE(f.state.display.cursor.visible);
    }
}

}  // namespace
}  // namespace quinzelot
