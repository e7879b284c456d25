// Feeds parse_script any bytes and checks what must hold for any file: either a script or one
// error line "NAME:LINE: problem" naming a line the file has, and for a script, line numbers in
// file order, waits of at most a day each that add up to no more than a script may run, and
// commands whose arguments the platform can take as they are.
#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <variant>

#include "fuzz/service_errors.h"
#include "platform/headless/script.h"

namespace quinzelot::fuzzing {
namespace {

// Hands the raw bytes to parse_script as one text under a fixed name, then takes one of two paths
// by the outcome. A script goes through check_script, which passes each command to check_command
// with a running total of the waits; an error goes through check_error, which takes the message
// apart from left to right. Both compare line numbers with the count from lines_in. The first
// broken rule ends the process, so later checks may rely on earlier ones.
constexpr std::string_view kName = "fuzz.txt";
// Equals 8,640,000, one more than the last time of day allowed, so the comparison with it uses >=.
constexpr std::uint32_t kHundredthsPerDay = 24u * 3600u * 100u;

void fail_script(const char* what) {
    fail("parse_script", what);
}

// The number of lines the parser may count in `text`: its line ends, plus a last line without one.
std::size_t lines_in(std::string_view text) {
    // The byte order mark is not text: a file of those three bytes alone has no lines, though
    // without this step it would count as one.
    if (text.starts_with("\xEF\xBB\xBF")) {
        text.remove_prefix(3);
    }
    const auto ends = static_cast<std::size_t>(std::ranges::count(text, '\n'));
    // "a\nb" gives 1 + 1 = 2, "a\n" gives 1, and an empty text gives 0, so no error line number is
    // acceptable for it.
    return ends + (!text.empty() && text.back() != '\n' ? 1 : 0);
}

void check_error(const Diagnostic& diagnostic, std::size_t line_count) {
    // The view below points into this string, which must therefore live until the function ends.
    const std::string whole = describe(diagnostic);
    std::string_view error = whole;
    // The length 4 is given because the set contains a zero byte, at which a plain literal would
    // end.
    if (error.find_first_of(std::string_view("\n\r\0\x1B", 4)) != std::string_view::npos) {
        fail_script("the error is more than one line, or holds a control byte");
    }
    if (!error.starts_with(kName) || !error.substr(kName.size()).starts_with(':')) {
        fail_script("the error does not begin with the file name and a colon");
    }
    error.remove_prefix(kName.size() + 1);
    std::size_t line = 0;
    const auto [end, result] = std::from_chars(error.data(), error.data() + error.size(), line);
    // The unsigned target makes a minus sign a parse failure, and a number too large for it is
    // reported in `result`.
    if (result != std::errc{} || line < 1 || line > line_count) {
        fail_script("the error names no line of the file");
    }
    // `end` is the first character after the digits: "fuzz.txt:3: bad" leaves ": bad" here.
    const std::string_view problem = error.substr(static_cast<std::size_t>(end - error.data()));
    if (!problem.starts_with(": ") || problem.size() <= 2) {
        fail_script("the error names no problem after its line number");
    }
}

void check_command(const Script& script, const ScriptCommand& command, MachineTime& total_clocks) {
    if (const auto* wait = std::get_if<WaitCommand>(&command)) {
        if (wait->clocks > kLongestWaitClocks) {
            fail_script("a wait is longer than a day");
        }
        // Subtracting from the limit avoids a sum that could overflow. The total never exceeds the
        // limit, because this test comes before each addition.
        if (wait->clocks > kLongestScriptClocks - total_clocks) {
            fail_script("the waits add up to more than a script may run");
        }
        total_clocks += wait->clocks;
    } else if (const auto* keys = std::get_if<KeysCommand>(&command)) {
        if (keys->count == 0) {
            fail_script("a key line gives no key event");
        }
        // The sum is formed in size_t, and it must be checked before events_of uses the range
        // below.
        if (keys->first + std::size_t{keys->count} > script.key_events.size()) {
            fail_script("a key line's events lie beyond the script's");
        }
        for (const KeyEvent& event : script.events_of(*keys)) {
            if (event.make_code == 0 || event.make_code >= 0x80) {
                fail_script("a key event has no make code of the keyboard");
            }
            if (event.stores_entry && !event.pressed) {
                fail_script("a release stores a keyboard buffer entry");
            }
        }
    } else if (const auto* type = std::get_if<TypeCommand>(&command)) {
        if (type->characters->empty()) {
            fail_script("a type line gives no character");
        }
    } else if (const auto* mouse = std::get_if<MouseCommand>(&command)) {
        if (mouse->state.buttons > 7) {
            fail_script("a mouse line gives buttons beyond the three");
        }
    } else if (const auto* screenshot = std::get_if<ScreenshotCommand>(&command)) {
        if (screenshot->path->empty()) {
            fail_script("a screenshot line gives no file name");
        }
    } else if (const auto* text = std::get_if<TextCommand>(&command)) {
        if (text->path->empty()) {
            fail_script("a text line gives no file name");
        }
    }
}

void check_script(const Script& script, std::size_t line_count) {
    if (script.start_time_of_day_hundredths &&
        *script.start_time_of_day_hundredths >= kHundredthsPerDay) {
        fail_script("the clock line gives a time beyond the day");
    }
    // Starting at 0 makes the first number at least 1, so the cast below sees only positive
    // values. Gaps are allowed, repeats are not: 3 then 7 passes, 3 then 3 fails.
    std::int64_t previous_line = 0;
    MachineTime total_clocks = 0;
    for (const ScriptLine& line : script.lines) {
        if (line.line_number <= previous_line ||
            static_cast<std::size_t>(line.line_number) > line_count) {
            fail_script("the line numbers are not those of the file in order");
        }
        previous_line = line.line_number;
        check_command(script, line.command, total_clocks);
    }
}

}  // namespace
}  // namespace quinzelot::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quinzelot::fuzzing;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const quinzelot::Checked<quinzelot::Script> outcome = quinzelot::parse_script(kName, text);
    if (outcome.ok()) {
        check_script(outcome.value(), lines_in(text));
    } else {
        check_error(outcome.diagnostic(), lines_in(text));
    }
    return 0;
}
