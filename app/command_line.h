#pragma once

#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "platform/headless/headless_run.h"
#include "platform/host/diagnostic.h"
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
    // --config FILE: the window's settings file in place of the user's own.
    std::optional<std::string> config_path;
    // --print-config: print the window's settings, the file's under the command line's, and exit.
    bool print_config = false;
    // The long names of the options given, so that what they set can win over the settings.
    std::set<std::string_view> given;
};

// Reads the arguments after the program name: `--option VALUE` or `--option=VALUE`, and `-h`.
// Every option is checked: an unknown one, one given twice, a missing, extra or bad value, and
// an option that does nothing in the mode chosen (a window's option with --headless, a headless
// one without it, --speaker without --wav) are each one diagnostic. With --help or --version the
// options are read but not matched against a mode.
Checked<CommandLine> parse_command_line(std::span<const std::string_view> arguments);

// The text of --help: the options grouped by the mode they work in.
std::string usage_text();

}  // namespace quinzelot
