#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/headless/headless_run.h"

namespace quinzelot {

enum class RunMode { window, headless, help, version };

// What the command line asks for.
struct CommandLine {
    RunMode mode = RunMode::window;
    HeadlessOptions headless;
    // The window's sound starts muted.
    bool mute = false;
};

// The command line, or the one line that says what is wrong with it.
struct ParsedCommandLine {
    CommandLine command_line;
    std::string error;  // empty on success
};

// Reads the arguments after the program name. Every option is checked: an unknown one, one
// given twice, a missing or bad value, and headless options without --headless are errors.
ParsedCommandLine parse_command_line(std::span<const std::string_view> arguments);

// The text of --help.
std::string usage_text();

// Hundredths of a second since midnight of a time written HH:MM:SS.cc (00:00:00.00 to
// 23:59:59.99, two digits each), or nullopt.
std::optional<std::uint32_t> parse_time_of_day(std::string_view text);

}  // namespace quinzelot
