#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/headless/headless_run.h"
#include "platform/sdl/window.h"

namespace quinzelot {

enum class RunMode { window, headless, help, version };

// What the command line asks for.
struct CommandLine {
    RunMode mode = RunMode::window;
    HeadlessOptions headless;
    WindowOptions window;
    // --record FILE: the input the program takes, written as a headless script.
    std::optional<std::string> record_path;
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

}  // namespace quinzelot
