#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/seam/input_event.h"
#include "platform/seam/machine_time.h"

namespace quinzelot {

// The longest a script may run: far beyond any test, and far enough below the end of 64-bit
// machine time that the machine's own call costs can never wrap it.
inline constexpr MachineTime kLongestScriptClocks = MachineTime{1} << 62;

// `wait`: the script's time moves on by this many clocks.
struct WaitCommand {
    MachineTime clocks = 0;
};
// `type`, `key`, `press`, `release`: key events handed to the machine one after the other.
struct KeysCommand {
    std::vector<KeyEvent> events;
};
// `mouse`: the pointer state reported from now on.
struct MouseCommand {
    MouseState state;
};
// `screenshot`: a PNG of the screen as it stands.
struct ScreenshotCommand {
    std::string path;
};
// `text`: the screen as UTF-8 text.
struct TextCommand {
    std::string path;
};
// `frame`: a PNG of the last frame a window of 60 Hz would have shown by now: the marks the
// screen held during that frame's interval, such as the gun that is drawn and erased at once.
struct FrameCommand {
    std::string path;
};

using ScriptCommand = std::variant<WaitCommand, KeysCommand, MouseCommand, ScreenshotCommand,
                                   TextCommand, FrameCommand>;

struct ScriptLine {
    int line_number = 0;  // 1-based, in the script file
    ScriptCommand command;
};

// A whole script, read and checked before the program starts.
struct Script {
    std::vector<ScriptLine> lines;
    // From a `clock HH:MM:SS.cc` line before every other command: the time of day at start,
    // in hundredths of a second since midnight.
    std::optional<std::uint32_t> start_time_of_day_hundredths;
};

// A script, or the one line that says what is wrong with it ("SCRIPT:LINE: problem").
struct ScriptOutcome {
    Script script;
    std::string error;  // empty on success
};

// Hundredths of a second since midnight of a time written HH:MM:SS.cc (00:00:00.00 to
// 23:59:59.99, two digits each), or nullopt.
std::optional<std::uint32_t> parse_time_of_day(std::string_view text);
// The time of day `hundredths` since midnight written HH:MM:SS.cc.
std::string format_time_of_day(std::uint32_t hundredths);

// Parses the text of a script; `name` is the file name that error messages begin with. Keys
// named in `key`, `press` and `release` lines combine with the Shift, Ctrl and Alt that earlier
// `press` lines hold down; `type` types its characters as they are, whatever is held.
ScriptOutcome parse_script(std::string_view name, std::string_view text);

// Reads and parses the script file at `path`; a file that cannot be read is an error too.
ScriptOutcome load_script(const std::string& path);

// Clocks of a `wait` argument: decimal milliseconds rounded to the nearest clock (halves up),
// or a whole number of clocks written with the suffix "clk". Either form must not exceed
// kLongestScriptClocks. On failure the message says what is wrong.
std::variant<MachineTime, std::string> parse_wait_clocks(std::string_view text);

}  // namespace quinzelot
