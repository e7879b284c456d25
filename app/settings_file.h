#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/diagnostic.h"
#include "platform/host/user_folder.h"
#include "platform/sdl/window.h"

namespace quinzelot {

// The settings file of the window: $XDG_CONFIG_HOME/quinzelot/quinzelot.conf, else
// ~/.config/quinzelot/quinzelot.conf; nullopt where neither is known.
std::optional<std::filesystem::path> default_settings_path(
    const EnvironmentLookup& environment = process_environment);

// The window's options that a settings file gives, and one diagnostic ("FILE:LINE") for each
// line that could not be taken; each such setting keeps its default.
struct SettingsRead {
    WindowOptions options;
    std::vector<Diagnostic> warnings;
};

// Reads the text of a settings file, named `file_name` in its diagnostics: "key = value" lines,
// blank lines and lines starting with '#' skipped.
SettingsRead read_settings(std::string_view text, const std::string& file_name);

// A commented settings file that gives `options`, as written on the first run.
std::string settings_text(const WindowOptions& options);

// `text` (a settings file) with the window's size and full-screen state of `state`: their lines
// changed in place, or added at the end; every other line as it was.
std::string with_window_state(std::string_view text, const WindowState& state);

// `file` (the settings) under the command line's window options `given`, whose options named
// in `given_names` ("--scale") win.
WindowOptions with_command_line(const WindowOptions& file, const WindowOptions& given,
                                const std::set<std::string_view>& given_names);

// Reads the settings file at `path`, writing it first, with the defaults, where there is none.
// Lines that could not be taken and a file that cannot be read or written are warnings.
SettingsRead load_settings(const std::filesystem::path& path);

// Writes the window's state into the settings file at `path`; the diagnostic where it fails.
std::optional<Diagnostic> remember_window_state(const std::filesystem::path& path,
                                                const WindowState& state);

}  // namespace quinzelot
