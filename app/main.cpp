#include <exception>
#include <iostream>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "game/program.h"
#include "platform/headless/headless_run.h"

#ifdef QUINZELOT_WITH_SDL
#include "platform/sdl/window.h"
#endif

namespace quinzelot {
namespace {

// The program both platforms run.
int program(Platform& platform) {
    return run_quinzelot(platform);
}

int run_window(const CommandLine& command_line) {
#ifdef QUINZELOT_WITH_SDL
    return run_in_window(WindowOptions{.mute = command_line.mute}, program);
#else
    std::cerr << "quinzelot: this build has no window; run build/quinzelot --headless SCRIPT\n";
    return 1;
#endif
}

// Runs what the command line asks for; returns the exit status.
int run(const std::vector<std::string_view>& arguments) {
    const ParsedCommandLine parsed = parse_command_line(arguments);
    if (!parsed.error.empty()) {
        std::cerr << "quinzelot: " << parsed.error << "\n";
        return 2;
    }
    switch (parsed.command_line.mode) {
        case RunMode::help:
            std::cout << usage_text();
            return 0;
        case RunMode::version:
            std::cout << "quinzelot " << QUINZELOT_VERSION << "\n";
            return 0;
        case RunMode::headless:
            return run_headless(parsed.command_line.headless, program);
        case RunMode::window:
            break;
    }
    return run_window(parsed.command_line);
}

}  // namespace
}  // namespace quinzelot

int main(int argc, char** argv) {
    // Whatever the script or command line holds, the program ends with a message, never a crash.
    try {
        return quinzelot::run(std::vector<std::string_view>(argv + 1, argv + argc));
    } catch (const std::exception& error) {
        std::cerr << "quinzelot: " << error.what() << "\n";
        return 1;
    }
}
