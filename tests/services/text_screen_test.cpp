/*
 * Exercises TextScreen in the 80-column text mode and in mode 7, which has 40 columns of 8 x 8
 * pixel cells on a 320 x 200 screen. Printing checks whether an item fits in the rest of the row,
 * paints it and moves the cursor; a row filled to its end leaves the cursor one column past it, a
 * pending wrap that the next printable character carries out. Rows 1 to 24 scroll and row 25 stays
 * in place. The tests act through the public calls and then inspect the shared screen state
 * directly, including after refused calls, which must change nothing.
 */
#include "services/text_screen.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/seam/font8x8.h"
#include "services/run_time_error.h"
#include "support/screen_fixture.h"

namespace quinzelot {
namespace {

using testing::ScreenFixture;

// A cursor or cell place counted from 1. As a cursor, the column may be 81 in text mode, which
// stands for a pending wrap.
struct Position {
    int row;
    int column;
    friend bool operator==(const Position&, const Position&) = default;
};

Position cursor_of(const ScreenFixture& f) {
    return {f.state.cursor_row, f.state.cursor_column};
}

bool same_cells(const Display& a, const Display& b) {
    // Indexes both displays by the size of the first, so they need the same number of cells.
    for (std::size_t i = 0; i < a.cells.size(); ++i) {
        if (a.cells[i].code != b.cells[i].code || a.cells[i].attribute != b.cells[i].attribute) {
            return false;
        }
    }
    return true;
}

// Fills the text screen with a different letter on every row so that moved rows show.
void fill_rows(ScreenFixture& f) {
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
            // Row 1 gets A and row 25 gets Y. Writing the cells directly leaves the cursor and the
            // attributes alone.
            f.state.display.cell(row, column).code = static_cast<std::uint8_t>('A' + row - 1);
        }
    }
}

TEST(TextScreen, FitTestAndPendingWrap) {
    struct Case {
        const char* name;
        Position start;
        std::string before;  // printed first, from `start`
        std::string text;
        LineEnd line_end;
        Position first_cell;  // where the first byte is painted
        Position end;         // the cursor afterwards
    };
    const std::string prompt = "Schwierigkeitsgrad (1 - 5): ";
    // From column 75 six cells are left: six characters stay on the row and end in pending wrap,
    // while eight start a new one. An item that begins in column 1 is not moved but wraps inside:
    // 100 characters end at column 21 of the next row, and 256 = 3 * 80 + 16 end at column 17
    // three rows down.
    const Case cases[] = {
        {"prompt at (18, 16)", {18, 16}, "", prompt, LineEnd::no, {18, 16}, {18, 44}},
        {"ends in the last column", {5, 71}, "", "0123456789", LineEnd::no, {5, 71}, {5, 81}},
        {"line end after pending wrap is one row",
         {5, 71},
         "",
         "0123456789",
         LineEnd::yes,
         {5, 71},
         {6, 1}},
        {"too long for the rest of the row", {5, 75}, "", "abcdefgh", LineEnd::no, {6, 1}, {6, 9}},
        {"too long in column 1 wraps inside",
         {5, 1},
         "",
         std::string(100, 'x'),
         LineEnd::no,
         {5, 1},
         {6, 21}},
        {"256 bytes in column 1 are written",
         {3, 1},
         "",
         std::string(256, 'y'),
         LineEnd::no,
         {3, 1},
         {6, 17}},
        {"exactly the rest of the row fits", {5, 75}, "", "abcdef", LineEnd::no, {5, 75}, {5, 81}},
        {"empty text with line end", {5, 30}, "", "", LineEnd::yes, {5, 30}, {6, 1}},
        {"empty text fits in pending wrap",
         {5, 71},
         "0123456789",
         "",
         LineEnd::no,
         {5, 71},
         {5, 81}},
        {"item after pending wrap starts a row",
         {5, 71},
         "0123456789",
         "ab",
         LineEnd::no,
         {6, 1},
         {6, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenFixture f;
        f.screen.locate_cursor(static_cast<std::int16_t>(c.start.row),
                               static_cast<std::int16_t>(c.start.column));
        // Printed separately so that the tested item can start from a pending wrap.
        f.screen.print_text(c.before, LineEnd::no);
        f.screen.print_text(c.text, c.line_end);
        EXPECT_EQ(cursor_of(f), c.end);
        // Empty text paints nothing, so there is no first cell to compare.
        if (!c.text.empty()) {
            EXPECT_EQ(f.state.display.cell(c.first_cell.row, c.first_cell.column).code,
                      static_cast<std::uint8_t>(c.text[0]));
        }
    }
}

TEST(TextScreen, PromptOccupiesColumns16To43) {
    ScreenFixture f;
    f.screen.locate_cursor(18, 16);
    f.screen.print_text("Schwierigkeitsgrad (1 - 5): ", LineEnd::no);
    // The 28 characters start at column 16 and end at column 43; the blanks at 15 and 44 show that
    // nothing spilled over on either side.
    EXPECT_EQ(f.row_text(18, 15, 30), " Schwierigkeitsgrad (1 - 5):  ");
    EXPECT_EQ(f.screen.cursor_column(), 44);
}

TEST(TextScreen, PendingWrapMovesOnOnlyForTheNextPrintableCharacter) {
    ScreenFixture f;
    f.screen.locate_cursor(5, 78);
    f.screen.print_text("abc", LineEnd::no);
    // Three characters from column 78 fill the row. The cursor stays on row 5 at column 81 instead
    // of moving to row 6 at once.
    EXPECT_EQ(cursor_of(f), (Position{5, 81}));
    f.screen.put_character('d');
    EXPECT_EQ(f.row_text(6, 1, 1), "d");
    EXPECT_EQ(cursor_of(f), (Position{6, 2}));
    EXPECT_EQ(f.row_text(5, 78, 3), "abc");
}

TEST(TextScreen, CursorMovesFromPendingWrapCountFromTheLastColumn) {
    struct Case {
        std::uint8_t code;
        Position end;
    };
    // The move starts from column 80, not 81: left gives 79, right goes on to the next row, and up
    // and down keep column 80. A carriage return goes down one row, not two.
    for (const Case c : {Case{29, {5, 79}}, Case{28, {6, 1}}, Case{30, {4, 80}}, Case{31, {6, 80}},
                         Case{13, {6, 1}}}) {
        SCOPED_TRACE(int{c.code});
        ScreenFixture f;
        f.screen.locate_cursor(5, 71);
        f.screen.print_text("0123456789", LineEnd::no);
        f.screen.put_character(c.code);
        EXPECT_EQ(cursor_of(f), c.end);
    }
}

TEST(TextScreen, NumberFormat) {
    struct Case {
        std::int16_t value;
        std::string text;
    };
    // A number takes a sign cell, blank or minus, then its digits and one trailing blank. -32768
    // therefore needs eight cells and moves the cursor from column 10 to 18.
    const Case cases[] = {
        {0, " 0 "},          {57, " 57 "},       {-3, "-3 "},   {1, " 1 "},
        {-32768, "-32768 "}, {32767, " 32767 "}, {-10, "-10 "}, {10000, " 10000 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        ScreenFixture f;
        f.screen.locate_cursor(3, 10);
        f.screen.print_number(c.value, LineEnd::no);
        EXPECT_EQ(f.row_text(3, 10, static_cast<int>(c.text.size()) + 1), c.text + " ");
        EXPECT_EQ(f.screen.cursor_column(), 10 + static_cast<int>(c.text.size()));
    }
}

TEST(TextScreen, NumberFitTestCountsTheTrailingBlank) {
    ScreenFixture f;
    f.screen.locate_cursor(3, 78);
    f.screen.print_number(5, LineEnd::no);  // three cells: 78..80
    EXPECT_EQ(f.row_text(3, 78, 3), " 5 ");
    f.screen.locate_cursor(7, 78);
    f.screen.print_number(57, LineEnd::no);  // four cells do not fit into three
    EXPECT_EQ(f.row_text(8, 1, 4), " 57 ");
    // The number moved on as a whole, so the three cells it did not fit into stay blank.
    EXPECT_EQ(f.row_text(7, 78, 3), "   ");
}

TEST(TextScreen, ControlCodesMoveTheCursorAndPaintNothing) {
    struct Case {
        std::uint8_t code;
        Position start;
        Position end;
    };
    // 28 to 31 move right, left, up and down, and 9 goes to the next of the columns 1, 9, 17 and
    // so on; from 75 that is 81, a pending wrap. Rows 24 and 25 are separate for these moves: down
    // stops at row 24, right stops at (24, 80), and neither up nor left leaves row 25. 10 and 13
    // both start the next row, while 11 and 12 go home.
    const Case cases[] = {
        {10, {5, 30}, {6, 1}},    {13, {5, 30}, {6, 1}},    {11, {5, 30}, {1, 1}},
        {12, {5, 30}, {1, 1}},    {28, {5, 30}, {5, 31}},   {28, {5, 80}, {6, 1}},
        {28, {24, 80}, {24, 80}}, {28, {25, 80}, {25, 80}}, {28, {25, 3}, {25, 4}},
        {29, {5, 30}, {5, 29}},   {29, {5, 1}, {4, 80}},    {29, {1, 1}, {1, 1}},
        {29, {25, 1}, {25, 1}},   {30, {5, 30}, {4, 30}},   {30, {1, 30}, {1, 30}},
        {30, {25, 30}, {25, 30}}, {31, {5, 30}, {6, 30}},   {31, {24, 30}, {24, 30}},
        {31, {25, 30}, {25, 30}}, {9, {5, 1}, {5, 9}},      {9, {5, 8}, {5, 9}},
        {9, {5, 9}, {5, 17}},     {9, {5, 75}, {5, 81}},    {7, {5, 30}, {5, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "code " << int{c.code} << " from " << c.start.row << "," << c.start.column);
        ScreenFixture f;
        // With letters in every cell, a control code painted as a glyph would show.
        fill_rows(f);
        f.screen.locate_cursor(static_cast<std::int16_t>(c.start.row),
                               static_cast<std::int16_t>(c.start.column));
        f.screen.put_character(c.code);
        EXPECT_EQ(cursor_of(f), c.end);
        // Tab and form feed write blanks on purpose, so they are left out of the check for an
        // unchanged row.
        const bool blanks = c.code == 9 || c.code == 12;
        if (!blanks) {
            EXPECT_EQ(f.whole_row(c.start.row),
                      std::string(80, static_cast<char>('A' + c.start.row - 1)));
        }
        EXPECT_EQ(f.bells(), c.code == 7 ? 1 : 0);
    }
}

TEST(TextScreen, TabWritesBlanksAndFormFeedBlanksRows1To24) {
    ScreenFixture f;
    fill_rows(f);
    f.screen.locate_cursor(5, 3);
    f.screen.put_character(9);
    // From column 3 the next stop is column 9, so six cells, 3 to 8, are blanked.
    EXPECT_EQ(f.row_text(5, 1, 10), "EE      EE");
    f.screen.locate_cursor(25, 1);
    f.screen.put_character(12);
    for (int row = 1; row <= 24; ++row) {
        EXPECT_EQ(f.whole_row(row), std::string(80, ' ')) << row;
    }
    // Form feed spares the bottom row even when the cursor stands on it.
    EXPECT_EQ(f.whole_row(25), std::string(80, 'Y'));
}

TEST(TextScreen, CodesOutsideTheControlTableArePaintedAsGlyphs) {
    ScreenFixture f;
    f.screen.locate_cursor(2, 1);
    // The length is passed because the text holds a zero byte, at which a plain literal would end.
    f.screen.put_text(std::string("\x08\x1b\x00H\xe1", 5));
    EXPECT_EQ(f.row_text(2, 1, 5), std::string("\x08\x1b\x00H\xe1", 5));
    EXPECT_EQ(f.screen.cursor_column(), 6);
    // The editor's echo paints control codes too.
    f.screen.put_glyph(13);
    f.screen.put_glyph(7);
    EXPECT_EQ(f.row_text(2, 6, 2), "\r\a");
    EXPECT_EQ(f.bells(), 0);
}

TEST(TextScreen, ScrollingMovesRows2To24UpAndNeverTouchesRow25) {
    // A new line from row 25 behaves like one from row 24: both scroll and end at the start of row
    // 24.
    for (const int start_row : {24, 25}) {
        SCOPED_TRACE(start_row);
        ScreenFixture f;
        fill_rows(f);
        f.screen.locate_cursor(static_cast<std::int16_t>(start_row), 40);
        f.screen.new_line();
        EXPECT_EQ(cursor_of(f), (Position{24, 1}));
        // Row 1 now holds old row 2 (B) and row 23 old row 24 (X). Row 24 is the freed one.
        EXPECT_EQ(f.whole_row(1), std::string(80, 'B'));
        EXPECT_EQ(f.whole_row(23), std::string(80, 'X'));
        EXPECT_EQ(f.whole_row(24), std::string(80, ' '));
        EXPECT_EQ(f.whole_row(25), std::string(80, 'Y'));
    }
}

TEST(TextScreen, AttributeFollowsTheTextColour) {
    struct Case {
        std::int16_t foreground;
        std::uint8_t attribute;
    };
    // The low four bits of the colour go into the attribute as they are, and the bit worth 16
    // becomes 0x80: 20 = 16 + 4 gives 0x84 and 31 gives 0x8F.
    for (const Case c : {Case{13, 0x0D}, Case{7, 0x07}, Case{0, 0x00}, Case{20, 0x84},
                         Case{31, 0x8F}, Case{16, 0x80}}) {
        SCOPED_TRACE(c.foreground);
        ScreenFixture f;
        f.screen.put_character('a');
        f.screen.set_text_colour(c.foreground);
        f.screen.put_character('b');
        // A colour change affects later output and leaves painted cells as they were.
        EXPECT_EQ(f.state.display.cell(1, 1).attribute, 0x07);
        EXPECT_EQ(f.state.display.cell(1, 2).attribute, c.attribute);
        f.screen.clear_screen();
        EXPECT_EQ(f.state.display.cell(1, 1).attribute, c.attribute);
        // Clearing gives the current attribute to the cells of row 25 too.
        EXPECT_EQ(f.state.display.cell(25, 80).attribute, c.attribute);
    }
}

TEST(TextScreen, ClearScreenInTextMode) {
    ScreenFixture f;
    fill_rows(f);
    f.screen.locate_cursor(25, 7);
    f.screen.clear_screen();
    // Unlike form feed, clear_screen includes row 25.
    for (int row = 1; row <= 25; ++row) {
        EXPECT_EQ(f.whole_row(row), std::string(80, ' ')) << row;
    }
    EXPECT_EQ(cursor_of(f), (Position{1, 1}));
}

TEST(TextScreen, SwitchingToMode7) {
    ScreenFixture f;
    // Old pixels, a moved graphics cursor and a changed colour make it visible which of them the
    // switch resets.
    f.state.display.fill_pixels(9);
    f.state.graphics_cursor = {3, 4};
    f.screen.locate_cursor(18, 60);
    f.screen.set_text_colour(13);
    f.screen.set_screen_mode(7);
    EXPECT_EQ(f.screen.mode(), ScreenMode::pixels);
    EXPECT_EQ(f.screen.columns(), 40);
    EXPECT_EQ(f.screen.rows(), 25);
    EXPECT_EQ(f.state.foreground, 15);
    EXPECT_EQ(f.state.background, 0);
    EXPECT_EQ(f.state.graphics_cursor, ScreenState::kScreenCentre);
    // The text cursor is not brought into range: column 60 survives although mode 7 has 40
    // columns.
    EXPECT_EQ(cursor_of(f), (Position{18, 60}));
    EXPECT_FALSE(f.state.display.cursor.visible);
    for (const std::uint8_t pixel : f.state.display.pixel_screen()) {
        ASSERT_EQ(pixel, 0);
    }
    // The same mode again changes nothing.
    f.state.display.set_pixel(10, 10, 4);
    f.screen.set_text_colour(2);
    f.screen.set_screen_mode(7);
    // Asking for the current mode neither blanks the pixels nor resets the colour, so a repeated
    // call keeps the picture.
    EXPECT_EQ(f.state.display.pixel(10, 10), 4);
    EXPECT_EQ(f.state.foreground, 2);
}

TEST(TextScreen, ClearScreenInMode7BlanksEveryPixelAndResetsTheGraphicsCursor) {
    ScreenFixture f;
    f.screen.set_screen_mode(7);
    f.state.display.fill_pixels(12);
    f.state.graphics_cursor = {1, 2};
    f.screen.locate_cursor(25, 40);
    f.screen.clear_screen();
    for (const std::uint8_t pixel : f.state.display.pixel_screen()) {
        ASSERT_EQ(pixel, 0);
    }
    EXPECT_EQ(cursor_of(f), (Position{1, 1}));
    EXPECT_EQ(f.state.graphics_cursor, ScreenState::kScreenCentre);
}

// Every pixel of the cell at (row, column) as the glyph of `code` in `colour` gives it.
void expect_cell_painted(const ScreenFixture& f, int row, int column, std::uint8_t code,
                         std::uint8_t colour) {
    const Glyph& glyph = font8x8()[code];
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            // Bit 7 of a glyph byte is the leftmost pixel. Clear bits must be painted as 0, not
            // skipped, or an old picture would show through the text.
            const bool set = (glyph[static_cast<std::size_t>(y)] >> (7 - x)) & 1;
            // The cell at row 10, column 40 starts at pixel (39 * 8, 9 * 8) = (312, 72).
            ASSERT_EQ(f.state.display.pixel((column - 1) * 8 + x, (row - 1) * 8 + y),
                      set ? colour : 0)
                << "code " << int{code} << " at " << x << "," << y;
        }
    }
}

TEST(TextScreen, Mode7PaintsWholeCellsAndNothingElse) {
    ScreenFixture f;
    f.screen.set_screen_mode(7);
    f.screen.clear_screen();
    // Targets drawn over the top rows before the score line is printed again.
    f.state.display.fill_pixels(6);
    f.screen.set_text_colour(1);
    f.screen.locate_cursor(1, 1);
    f.screen.print_text("Punkte:", LineEnd::no);
    f.screen.print_number(42, LineEnd::yes);
    // Seven characters of label, then the number with its sign cell and its trailing blank, make
    // eleven cells, so the first untouched pixel column is 88.
    const std::string line = "Punkte: 42 ";
    for (std::size_t i = 0; i < line.size(); ++i) {
        expect_cell_painted(f, 1, static_cast<int>(i) + 1, static_cast<std::uint8_t>(line[i]), 1);
    }
    // Pixels outside the painted cells keep what was there.
    EXPECT_EQ(f.state.display.pixel(static_cast<int>(line.size()) * 8, 0), 6);
    EXPECT_EQ(f.state.display.pixel(0, 8), 6);
    EXPECT_EQ(cursor_of(f), (Position{2, 1}));
    // A blank erases its whole cell.
    f.screen.locate_cursor(10, 40);
    f.screen.put_character(' ');
    expect_cell_painted(f, 10, 40, ' ', 1);
    // The pixel diagonally above and left of the cell's corner at (312, 72). The cursor at column
    // 41 is the pending wrap of a 40-column row.
    EXPECT_EQ(f.state.display.pixel(311, 71), 6);
    EXPECT_EQ(f.screen.cursor_column(), 41);
}

TEST(TextScreen, Mode7ScrollMovesPixelRowsUpByEight) {
    ScreenFixture f;
    f.screen.set_screen_mode(7);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            // Colours repeat every 16 pixel rows, so a scroll by 8 differs from the old picture in
            // each moved row.
            f.state.display.set_pixel(x, y, static_cast<std::uint8_t>(y % 16));
        }
    }
    f.screen.locate_cursor(24, 5);
    f.screen.new_line();
    for (int y = 0; y < 200; ++y) {
        // Pixel rows 0 to 183 take the colour from 8 rows below, 184 to 191 are the freed text row
        // 24, and 192 to 199 belong to text row 25 and stay.
        const int expected = y < 184 ? (y + 8) % 16 : y < 192 ? 0 : y % 16;
        ASSERT_EQ(f.state.display.pixel(100, y), expected) << y;
    }
    EXPECT_EQ(cursor_of(f), (Position{24, 1}));
}

TEST(TextScreen, Mode7WrapsAt40Columns) {
    ScreenFixture f;
    f.screen.set_screen_mode(7);
    f.screen.locate_cursor(10, 23);
    f.screen.print_text(std::string(20, 'z'), LineEnd::no);
    // 18 cells are left from column 23, too few for 20 characters, so the item starts on row 11
    // and ends before column 21.
    EXPECT_EQ(cursor_of(f), (Position{11, 21}));
    expect_cell_painted(f, 11, 1, 'z', 15);
}

TEST(TextScreen, MisusedCallsFailAndLeaveTheStateAsItWas) {
    struct Case {
        const char* name;
        ScreenMode mode;
        std::function<void(TextScreen&)> call;
    };
    // Some limits depend on the mode: column 41 and colour 16 are valid in text mode but refused
    // in mode 7. Going back from mode 7 through set_screen_mode(0) is refused as well.
    const Case cases[] = {
        {"row 0", ScreenMode::text, [](TextScreen& s) { s.locate_cursor(0, 1); }},
        {"row 26", ScreenMode::text, [](TextScreen& s) { s.locate_cursor(26, 1); }},
        {"column 81", ScreenMode::text, [](TextScreen& s) { s.locate_cursor(1, 81); }},
        {"row 256", ScreenMode::text, [](TextScreen& s) { s.locate_cursor(256, 1); }},
        {"negative column", ScreenMode::text, [](TextScreen& s) { s.locate_cursor(1, -1); }},
        {"column 41 in mode 7", ScreenMode::pixels, [](TextScreen& s) { s.locate_cursor(1, 41); }},
        {"row 0 in mode 7", ScreenMode::pixels, [](TextScreen& s) { s.locate_cursor(0, 1); }},
        {"colour 32", ScreenMode::text, [](TextScreen& s) { s.set_text_colour(32); }},
        {"colour -1", ScreenMode::text, [](TextScreen& s) { s.set_text_colour(-1); }},
        {"colour 16 in mode 7", ScreenMode::pixels, [](TextScreen& s) { s.set_text_colour(16); }},
        {"mode 1", ScreenMode::text, [](TextScreen& s) { s.set_screen_mode(1); }},
        {"mode 13", ScreenMode::text, [](TextScreen& s) { s.set_screen_mode(13); }},
        {"mode 0 from mode 7", ScreenMode::pixels, [](TextScreen& s) { s.set_screen_mode(0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenFixture f;
        if (c.mode == ScreenMode::pixels) {
            // The switch comes first because it blanks the pixels and resets the colour, which
            // would undo the marks made below.
            f.screen.set_screen_mode(7);
        }
        f.screen.set_text_colour(4);
        f.screen.locate_cursor(3, 7);
        f.screen.put_character('q');
        f.state.display.set_pixel(5, 5, 3);
        // A full copy taken after the setup, so that a call that changes something before it
        // throws is caught.
        const ScreenState before = f.state;
        try {
            c.call(f.screen);
            ADD_FAILURE() << "no error";
        } catch (const RunTimeError& error) {
            EXPECT_EQ(error.code, ErrorCode::illegal_function_call);
        }
        EXPECT_EQ(f.state.display.mode, before.display.mode);
        EXPECT_EQ(f.state.display.text_columns, before.display.text_columns);
        EXPECT_TRUE(same_cells(f.state.display, before.display));
        EXPECT_EQ(f.state.display.pixel_screen(), before.display.pixel_screen());
        EXPECT_EQ(cursor_of(f), (Position{before.cursor_row, before.cursor_column}));
        EXPECT_EQ(f.state.foreground, before.foreground);
        EXPECT_EQ(f.state.graphics_cursor, before.graphics_cursor);
    }
}

TEST(TextScreen, AcceptsTheEdgesOfTheGrid) {
    ScreenFixture f;
    f.screen.locate_cursor(25, 1);
    f.screen.locate_cursor(25, 80);
    f.screen.set_text_colour(31);
    f.screen.set_text_colour(0);
    f.screen.set_screen_mode(0);  // the mode already set
    EXPECT_EQ(cursor_of(f), (Position{25, 80}));
    EXPECT_EQ(f.screen.mode(), ScreenMode::text);
}

TEST(TextScreen, CursorShapesAndCursorBack) {
    ScreenFixture f;
    f.screen.locate_cursor(4, 1);
    f.screen.show_cursor(CursorMode::insert);
    EXPECT_TRUE(f.state.display.cursor.visible);
    EXPECT_EQ(f.state.display.cursor.shape, CursorShape::lower_half);
    EXPECT_EQ(f.state.display.cursor.row, 4);
    f.screen.show_cursor(CursorMode::overwrite);
    EXPECT_EQ(f.state.display.cursor.shape, CursorShape::underline);
    f.screen.hide_cursor();
    EXPECT_FALSE(f.state.display.cursor.visible);
    f.screen.cursor_back();
    // Stepping back from column 1 goes to the last column of the row above.
    EXPECT_EQ(cursor_of(f), (Position{3, 80}));
    f.screen.cursor_back();
    EXPECT_EQ(cursor_of(f), (Position{3, 79}));
}

TEST(TextScreen, RestoringTheStartupDisplay) {
    ScreenFixture f;
    f.screen.set_screen_mode(7);
    f.screen.set_text_colour(9);
    f.screen.locate_cursor(12, 30);
    f.screen.print_text("Nochmal?", LineEnd::no);
    // Coming from mode 7 this is a full reset: text mode, blank cells with attribute 0x07 in spite
    // of colour 9, and a visible underline cursor at home.
    f.screen.restore_startup_display();
    EXPECT_EQ(f.screen.mode(), ScreenMode::text);
    EXPECT_EQ(f.screen.columns(), 80);
    for (const TextCell& cell : f.state.display.cells) {
        ASSERT_EQ(cell.code, 32);
        ASSERT_EQ(cell.attribute, 0x07);
    }
    EXPECT_EQ(cursor_of(f), (Position{1, 1}));
    EXPECT_TRUE(f.state.display.cursor.visible);
    EXPECT_EQ(f.state.display.cursor.shape, CursorShape::underline);
    EXPECT_EQ(f.state.display.cursor.row, 1);
    EXPECT_EQ(f.state.display.cursor.column, 1);

    // Still in the start-up mode: the screen stays and the cursor shows where it stands.
    ScreenFixture g;
    g.screen.locate_cursor(19, 8);
    g.screen.print_text("*Break*", LineEnd::no);
    g.screen.restore_startup_display();
    // Without a mode change the text has to remain, so that a last message can still be read. The
    // cursor stands behind its seven characters, 8 + 7 = 15.
    EXPECT_EQ(g.row_text(19, 8, 7), "*Break*");
    EXPECT_TRUE(g.state.display.cursor.visible);
    EXPECT_EQ(g.state.display.cursor.row, 19);
    EXPECT_EQ(g.state.display.cursor.column, 15);
}

TEST(TextScreen, BellAndCallsSpendMachineTime) {
    ScreenFixture f;
    const MachineTime start = f.machine.now();
    f.screen.print_text("abc", LineEnd::no);
    EXPECT_GT(f.machine.now(), start);
    f.screen.put_character(7);
    f.screen.sound_bell();
    ASSERT_EQ(f.bells(), 2);
    // The bell carries the machine time at which its call ends, so no further time is spent after
    // it sounds.
    EXPECT_EQ(f.platform.sounds.back().at, f.machine.now());
}

}  // namespace
}  // namespace quinzelot
