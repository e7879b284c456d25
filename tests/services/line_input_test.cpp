/*
 * Asks for an integer at a prompt, with the typed answers queued beforehand, and checks both the
 * result and the rows the dialogue leaves on the screen. A valid line returns its value and moves
 * the cursor to the next row. A rejected line prints a message further down and prompts again, so
 * the same call goes on until a line converts.
 */
#include "services/line_input.h"

#include <gtest/gtest.h>

#include <string>

#include "support/screen_fixture.h"

namespace quinzelot {
namespace {

using testing::ScreenFixture;

constexpr std::string_view kPrompt = "Schwierigkeitsgrad (1 - 5): ";

// Row 18 and column 16 decide the positions checked below: the answer starts in column 44 and the
// cursor ends on row 19.
std::int16_t ask_at_18_16(ScreenFixture& f) {
    f.screen.locate_cursor(18, 16);
    return input_integer(f.keyboard, f.screen, kPrompt);
}

TEST(InputInteger, ReturnsTheValueOfAValidLine) {
    struct Case {
        std::string typed;
        std::int16_t value;
    };
    const Case cases[] = {
        {"3", 3}, {" 3 ", 3}, {"+3", 3}, {"&H3", 3}, {"3.5", 4}, {"2.5", 2}, {"3 4", 34}, {"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ScreenFixture f;
        f.type(c.typed + "\r");
        EXPECT_EQ(ask_at_18_16(f), c.value);
        EXPECT_EQ(f.row_text(18, 16, 28), kPrompt);
        EXPECT_EQ(f.row_text(18, 44, static_cast<int>(c.typed.size())), c.typed);
        EXPECT_EQ(f.screen.cursor_row(), 19);
        EXPECT_EQ(f.screen.cursor_column(), 1);
    }
}

TEST(InputInteger, RejectedLinesAskAgainBelowWithoutBlankingAnything) {
    struct Case {
        std::string typed;
        std::string message;  // on row 20 when the conversion names a reason
        // A named reason takes row 20 and pushes "Redo from start" and the new prompt down by one,
        // from 21 to 22.
        int prompt_row;
    };
    const Case cases[] = {
        {"abc", "", 21},
        {"3,4", "", 21},
        {"3x", "", 21},
        {"40000", "Overflow", 22},
        {"-32769", "Overflow", 22},
        {"3.5%", "Type mismatch", 22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ScreenFixture f;
        // Row 19 stays free between the answer and the messages. The marks show that it is skipped
        // and not cleared.
        for (int column = 1; column <= 80; ++column) {
            f.state.display.cell(19, column).code = '#';
        }
        // The valid 3 is queued behind the bad line, since the call does not return in between.
        f.type(c.typed + "\r3\r");
        EXPECT_EQ(ask_at_18_16(f), 3);
        EXPECT_EQ(f.row_text(18, 44, static_cast<int>(c.typed.size())), c.typed);
        EXPECT_EQ(f.whole_row(19), std::string(80, '#'));
        int row = 20;
        if (!c.message.empty()) {
            EXPECT_EQ(f.row_text(row, 1, static_cast<int>(c.message.size()) + 1), c.message + " ");
            ++row;
        }
        EXPECT_EQ(f.row_text(row, 1, 16), "Redo from start ");
        EXPECT_EQ(row + 1, c.prompt_row);
        EXPECT_EQ(f.row_text(c.prompt_row, 1, 30), std::string(kPrompt) + "3 ");
        EXPECT_EQ(f.screen.cursor_row(), c.prompt_row + 1);
    }
}

TEST(InputInteger, DigitsOfAnEarlierEntryStayUntilTypedOver) {
    ScreenFixture f;
    f.type("10\r");
    EXPECT_EQ(ask_at_18_16(f), 10);
    f.type("2\r");
    EXPECT_EQ(ask_at_18_16(f), 2);
    // The 2 replaces only the 1 of the earlier 10, so the row shows 20 while the value is 2: the
    // result comes from the keys, not from the screen.
    EXPECT_EQ(f.row_text(18, 16, 31), std::string(kPrompt) + "20 ");
    EXPECT_EQ(f.screen.cursor_row(), 19);
}

}  // namespace
}  // namespace quinzelot
