#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/host/diagnostic.h"
#include "platform/seam/input_event.h"
#include "platform/seam/machine_time.h"

namespace quinzelot {

// The longest a script may run: far beyond any test, and far enough below the end of 64-bit
// machine time that the machine's own call costs can never wrap it.
inline constexpr MachineTime kLongestScriptClocks = MachineTime{1} << 62;
// The longest one `wait` may be: a day of machine time, which a run at the game's prompt gets
// through in minutes, where a wait of years would never end.
inline constexpr MachineTime kLongestWaitClocks = MachineTime{24} * 3600 * kTimerHz;
// The largest script file and the longest line: far beyond any recording, and small enough that
// a file such as /dev/zero given as a script is refused before it takes the machine's memory.
inline constexpr std::size_t kLargestScriptBytes = std::size_t{256} << 20;
inline constexpr std::size_t kLongestLineBytes = std::size_t{64} << 10;

// The commands of the lines. Each holds at most 8 bytes in place, its texts and key events held
// apart, so that a line costs 24 bytes and a script of millions of short lines (a recording of
// hours, a `wait 0` a line) only a few times the size of its file.

// `wait`: the script's time moves on by this many clocks.
struct WaitCommand {
    MachineTime clocks = 0;
};
// `key`, `press`, `release`, `keycode`: key events handed to the machine one after the other,
// `count` of Script::key_events from `first` on.
struct KeysCommand {
    std::uint32_t first = 0;
    std::uint32_t count = 0;
};
// `type`: the code page 437 characters whose keys are pressed and released one after the other,
// kept as characters so that a long line costs a byte a character until it runs.
struct TypeCommand {
    std::unique_ptr<const std::string> characters;
};
// `mouse`: the pointer state reported from now on.
struct MouseCommand {
    MouseState state;
};
// `screenshot`: a PNG of the screen as it stands.
struct ScreenshotCommand {
    std::unique_ptr<const std::string> path;
};
// `text`: the screen as UTF-8 text.
struct TextCommand {
    std::unique_ptr<const std::string> path;
};
// `frame`: a PNG of the last frame a window of 60 Hz would have shown by now: the marks the
// screen held during that frame's interval, such as the gun that is drawn and erased at once.
struct FrameCommand {
    std::unique_ptr<const std::string> path;
};

using ScriptCommand = std::variant<WaitCommand, KeysCommand, TypeCommand, MouseCommand,
                                   ScreenshotCommand, TextCommand, FrameCommand>;

struct ScriptLine {
    std::int64_t line_number = 0;  // 1-based, in the script file
    ScriptCommand command;
};
static_assert(sizeof(ScriptLine) <= 24, "a line's command holds more than 8 bytes in place");

// A whole script, read and checked before the program starts.
struct Script {
    // A deque: it grows without the copy, and the room to spare, of a vector that doubles.
    std::deque<ScriptLine> lines;
    // The events of every KeysCommand, one line's after the other's.
    std::vector<KeyEvent> key_events;
    // From a `clock HH:MM:SS.cc` line before every other command: the time of day at start,
    // in hundredths of a second since midnight.
    std::optional<std::uint32_t> start_time_of_day_hundredths;

    std::span<const KeyEvent> events_of(const KeysCommand& keys) const {
        return std::span(key_events).subspan(keys.first, keys.count);
    }
};

// The key events a `type` line gives, a press and a release for each character: there are
// 2 x characters.size(), and this is the one at `index`.
KeyEvent typed_event(const TypeCommand& type, std::size_t index);

// Hundredths of a second since midnight of a time written HH:MM:SS.cc (00:00:00.00 to
// 23:59:59.99, two digits each), or nullopt.
std::optional<std::uint32_t> parse_time_of_day(std::string_view text);
// The time of day `hundredths` since midnight written HH:MM:SS.cc.
std::string format_time_of_day(std::uint32_t hundredths);

// Parses the text of a script; `name` is the file name that a diagnostic's place begins with
// ("NAME:LINE"); a text larger than kLargestScriptBytes is refused. Keys named in `key`, `press`
// and `release` lines combine with the Shift, Ctrl and Alt that earlier `press` lines hold down;
// `type` types its characters as they are, whatever is held. A line longer than kLongestLineBytes
// is refused.
Checked<Script> parse_script(std::string_view name, std::string_view text);

// Reads and parses the script file at `path`; a file that cannot be read, or that grows past
// kLargestScriptBytes or a line past kLongestLineBytes while it is read, is refused too.
Checked<Script> load_script(const std::string& path);

// Clocks of a `wait` argument: decimal milliseconds rounded to the nearest clock (halves up),
// or a whole number of clocks written with the suffix "clk". Either form must not exceed
// kLongestWaitClocks. The diagnostic has no place: the caller knows it.
Checked<MachineTime> parse_wait_clocks(std::string_view text);

}  // namespace quinzelot
