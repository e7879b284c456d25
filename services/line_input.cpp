/*
 * Prompts for a 16-bit integer, reads a line and converts it, repeating until the conversion
 * yields a value.
 */
#include "services/line_input.h"

#include <string>

#include "services/line_conversion.h"
#include "services/line_editor.h"
#include "services/run_time_error.h"

namespace quinzelot {
namespace {

// The reason a conversion names, if it names one.
std::string_view reason_of(LineConversion::Outcome outcome) {
    switch (outcome) {
        case LineConversion::Outcome::overflow:
            return error_message(ErrorCode::overflow);
        case LineConversion::Outcome::type_mismatch:
            return error_message(ErrorCode::type_mismatch);
        case LineConversion::Outcome::value:
        case LineConversion::Outcome::redo:
            break;
    }
    // An empty view tells input_integer that there is no reason to print.
    return {};
}

}  // namespace

// There is no limit on attempts. BreakKey from read_line is not caught here and ends the input.
std::int16_t input_integer(Keyboard& keyboard, TextScreen& screen, std::string_view prompt) {
    // Nothing is blanked between attempts: the line ends only move the cursor on.
    for (;;) {
        screen.put_text(prompt);
        const std::string line = read_line(keyboard, screen);
        screen.new_line();
        const LineConversion conversion = convert_line(line);
        // Enter on an empty line is accepted too: it converts to 0.
        if (conversion.outcome == LineConversion::Outcome::value) {
            return conversion.value;
        }
        // "40000" is reported as an overflow and "2.5%" as a type mismatch, while "12x" gets only
        // the redo message.
        const std::string_view reason = reason_of(conversion.outcome);
        if (!reason.empty()) {
            screen.new_line();
            screen.put_text(reason);
        }
        screen.new_line();
        screen.put_text("Redo from start");
        screen.new_line();
    }
}

}  // namespace quinzelot
