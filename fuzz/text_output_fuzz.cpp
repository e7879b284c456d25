// Sequences of text output calls on the text screen or in mode 7: random bytes through
// put_character, put_glyph and print_text, numbers through print_number, cursor moves to any
// 16-bit row and column, colours, line ends and clears. After every call the cursor is on the
// grid; a cursor move either lands exactly where it was asked or raises "Illegal function call"
// and leaves the whole screen as it was; a colour likewise; a printable character lands in the
// cursor's cell and moves the cursor one on; a number that fits shows in its format; text goes
// only where the mode keeps it.
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/screen_checks.h"
#include "fuzz/service_errors.h"
#include "fuzz/silent_platform.h"
#include "services/machine.h"
#include "services/run_time_error.h"
#include "services/screen_state.h"
#include "services/text_screen.h"

namespace quinzelot::fuzzing {
namespace {

// Turns the input into up to 64 calls on one TextScreen and compares the ScreenState it writes
// with a prediction made from the state before the call. Calls draws each call and its arguments,
// and its helpers save the cursor or the whole state first, because the call overwrites them.
// Refusals are judged through `completes`, which knows from the arguments whether an error is due.
// The mode is chosen once before the first call, and the memory of the other mode is examined
// after the last.
constexpr const char* kService = "text output";
constexpr int kMostCalls = 64;
constexpr std::size_t kLongestText = 120;

// Compares the screen's visible content, cursors and colours field by field. A field that is not
// listed here can change without the locate and colour checks noticing, so a new one that they
// should guard must be added.
bool same_state(const ScreenState& a, const ScreenState& b) {
    const auto same_cell = [](const TextCell& x, const TextCell& y) {
        return x.code == y.code && x.attribute == y.attribute;
    };
    return a.cursor_row == b.cursor_row && a.cursor_column == b.cursor_column &&
           a.foreground == b.foreground && a.background == b.background &&
           a.graphics_cursor == b.graphics_cursor && a.display.mode == b.display.mode &&
           a.display.pixel_screen() == b.display.pixel_screen() &&
           std::equal(a.display.cells.begin(), a.display.cells.end(), b.display.cells.begin(),
                      same_cell) &&
           a.display.cursor.visible == b.display.cursor.visible &&
           a.display.cursor.row == b.display.cursor.row &&
           a.display.cursor.column == b.display.cursor.column;
}

// A row or column argument: mostly on or just around the grid's edges, else any 16-bit value.
std::int16_t consume_grid_position(FuzzedDataProvider& input, int extent) {
    // For an extent of 80 this gives -1 to 82, so -1, 0, 81 and 82 fall outside and the rest are
    // legal positions.
    if (input.ConsumeBool()) {
        return input.ConsumeIntegralInRange<std::int16_t>(-1,
                                                          static_cast<std::int16_t>(extent + 2));
    }
    if (input.ConsumeBool()) {
        const std::array<std::int16_t, 4> extremes{INT16_MIN, INT16_MAX, 256, -256};
        return input.PickValueInArray(extremes);
    }
    return input.ConsumeIntegral<std::int16_t>();
}

// What print_number writes: the sign or a blank, the digits, one blank.
std::string number_format(std::int16_t value) {
    // Widened first because -32768 has no positive counterpart in 16 bits; as an int its absolute
    // value is 32768.
    const int wide = value;
    // 42 becomes " 42 " and -7 becomes "-7 ".
    return (wide < 0 ? "-" : " ") + std::to_string(std::abs(wide)) + " ";
}

class Calls {
  public:
    Calls(FuzzedDataProvider& input, TextScreen& screen, ScreenState& state)
        : m_input(input), m_screen(screen), m_state(state) {}

    void one() {
        // Painting by the rules and cursor moves own two of the ten values each, so they come up
        // about twice as often as the others.
        switch (m_input.ConsumeIntegralInRange(0, 9)) {
            case 0:
            case 1:
                put_character(m_input.ConsumeIntegral<std::uint8_t>(), Painting::by_rules);
                break;
            case 2:
                put_character(m_input.ConsumeIntegral<std::uint8_t>(), Painting::glyph);
                break;
            case 3:
                m_screen.print_text(m_input.ConsumeRandomLengthString(kLongestText),
                                    consume_line_end());
                break;
            case 4:
                print_number(m_input.ConsumeIntegral<std::int16_t>());
                break;
            case 5:
            case 6:
                locate(consume_grid_position(m_input, m_screen.rows()),
                       consume_grid_position(m_input, m_screen.columns()));
                break;
            case 7:
                // The range passes both ends of the legal colours in either mode: -2 and -1 below,
                // 16 and up in mode 7, 32 and 33 on the text screen.
                set_colour(m_input.ConsumeIntegralInRange<std::int16_t>(-2, 33));
                break;
            case 8:
                m_screen.put_text(m_input.ConsumeRandomLengthString(kLongestText));
                break;
            default:
                edit_call();
                break;
        }
        // For put_text, print_text and the edit calls this is the only check made right after the
        // call.
        check_cursor_on_grid(kService, m_state);
    }

  private:
    // Selects put_character, which acts on control codes, or put_glyph, which is expected to paint
    // every code.
    enum class Painting { by_rules, glyph };

    LineEnd consume_line_end() { return m_input.ConsumeBool() ? LineEnd::yes : LineEnd::no; }

    void edit_call() {
        switch (m_input.ConsumeIntegralInRange(0, 3)) {
            case 0:
                m_screen.new_line();
                break;
            case 1:
                m_screen.cursor_back();
                break;
            case 2:
                m_screen.clear_screen();
                break;
            default:
                // The cursor may be waiting one past the last column here; the grid check still
                // requires the one shown to be on a real cell.
                m_screen.show_cursor(m_input.ConsumeBool() ? CursorMode::insert
                                                           : CursorMode::overwrite);
                break;
        }
    }

    void locate(std::int16_t row, std::int16_t column) {
        // The pending-wrap column is a place the cursor can reach by printing but not a legal
        // argument: with 80 columns, 81 must be refused.
        const bool on_grid =
            row >= 1 && row <= m_screen.rows() && column >= 1 && column <= m_screen.columns();
        // A full copy, cells and pixels included, so that a side effect anywhere in the compared
        // state can be found.
        const ScreenState before = m_state;
        // On the grid `must` is empty and any run-time error fails; off the grid a plain return
        // fails. The else branch is thus reached only after a rightful refusal.
        if (completes("locate_cursor",
                      {.must = error_if(!on_grid, ErrorCode::illegal_function_call)},
                      [&] { m_screen.locate_cursor(row, column); })) {
            // Only the row and column differ from the earlier state, so a move that also touched
            // the shown cursor or a cell would fail.
            ScreenState expected = before;
            expected.cursor_row = row;
            expected.cursor_column = column;
            if (!same_state(m_state, expected)) {
                fail("locate_cursor", "did more than move the cursor where it was asked");
            }
        } else if (!same_state(m_state, before)) {
            fail("locate_cursor", "a refused move changed the screen");
        }
    }

    void set_colour(std::int16_t colour) {
        const int highest = m_screen.mode() == ScreenMode::pixels ? 15 : 31;
        const bool legal = colour >= 0 && colour <= highest;
        const ScreenState before = m_state;
        // The state is compared only when the colour was refused. An accepted colour shows its
        // effect later, when put_character compares a cell's attribute with the screen's.
        if (!completes("set_text_colour",
                       {.must = error_if(!legal, ErrorCode::illegal_function_call)},
                       [&] { m_screen.set_text_colour(colour); }) &&
            !same_state(m_state, before)) {
            fail("set_text_colour", "a refused colour changed the screen");
        }
    }

    void put_character(std::uint8_t code, Painting painting) {
        // The same code can be a control in one call and a picture in the next: 13 sent to
        // put_glyph must fill a cell.
        const bool control = painting == Painting::by_rules && is_control(code);
        // The position is taken before the call because the character belongs there, while the
        // cursor has moved on afterwards.
        const int row = m_state.cursor_row;
        const int column = m_state.cursor_column;
        if (painting == Painting::glyph) {
            m_screen.put_glyph(code);
        } else {
            m_screen.put_character(code);
        }
        if (control || column > m_screen.columns()) {
            return;  // a control code's move, or the wrap first: other checks cover those
        }
        // This holds in the last column too: from column 80 of 80 the cursor goes to 81 on the
        // same row, and the wrap waits for the next character.
        if (m_state.cursor_row != row || m_state.cursor_column != column + 1) {
            fail(kService, "a printed character did not move the cursor one cell on");
        }
        // In mode 7 the character goes to pixels and the cells stay as they were, so there is no
        // cell to compare.
        if (m_screen.mode() == ScreenMode::text) {
            const TextCell& cell = m_state.display.cell(row, column);
            if (cell.code != code || cell.attribute != m_screen.attribute()) {
                fail(kService, "a printed character is not in the cursor's cell");
            }
        }
    }

    void print_number(std::int16_t value) {
        const LineEnd line_end = consume_line_end();
        const std::string text = number_format(value);
        const int row = m_state.cursor_row;
        const int column = m_state.cursor_column;
        m_screen.print_number(value, line_end);
        // With 80 columns, " 42 " printed at column 77 ends at 77 + 4 - 1 = 80 and fits; at 78 it
        // would end at 81. A pending wrap never fits.
        const bool fits = column + static_cast<int>(text.size()) - 1 <= m_screen.columns();
        // A line end may scroll the screen, after which the saved row need not hold the number any
        // more.
        if (m_screen.mode() != ScreenMode::text || !fits || line_end == LineEnd::yes) {
            return;
        }
        for (std::size_t i = 0; i < text.size(); ++i) {
            const int at = column + static_cast<int>(i);
            if (m_state.display.cell(row, at).code != static_cast<std::uint8_t>(text[i])) {
                fail("print_number", "a number that fits does not show in its format");
            }
        }
    }

    // The codes the character rules act on rather than paint.
    static bool is_control(std::uint8_t code) {
        // Codes such as 8 and 27 are outside this set, so they must land in a cell like a letter.
        return code == 7 || (code >= 9 && code <= 13) || (code >= 28 && code <= 31);
    }

    FuzzedDataProvider& m_input;
    TextScreen& m_screen;
    // The same object the screen writes to, so reading it after a call shows that call's result.
    ScreenState& m_state;
};

}  // namespace
}  // namespace quinzelot::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quinzelot;
    using namespace quinzelot::fuzzing;
    FuzzedDataProvider input(data, size);
    SilentPlatform platform;
    Machine machine(platform);
    ScreenState state;
    TextScreen screen(machine, state);
    if (input.ConsumeBool()) {
        screen.set_screen_mode(7);
    }
    Calls calls(input, screen, state);
    // Stops when the bytes run out, since the provider would then only return fixed default
    // values.
    for (int i = 0; i < kMostCalls && input.remaining_bytes() > 0; ++i) {
        try {
            calls.one();
        } catch (const RunTimeError&) {
            // The refusals that locate and set_colour expect are caught inside `completes`, so an
            // error arriving here came from a call that should accept whatever it is given.
            fail(kService, "raised a run-time error its arguments do not call for");
        }
    }
    check_mode_memory(kService, state);
    return 0;
}
