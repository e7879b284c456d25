#include <iostream>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "platform/headless/headless_run.h"

#ifdef QUINZELOT_WITH_SDL
#include "platform/sdl/window.h"
#endif

namespace {

using quinzelot::Platform;

// The program both platforms run. The game's services are still being merged; until they are,
// the program only says so.
int program(Platform& platform) {
    platform.console_write("quinzelot: not yet playable\r\n");
    return 0;
}

int run_window() {
#ifdef QUINZELOT_WITH_SDL
    return quinzelot::run_in_window(quinzelot::WindowOptions{}, program);
#else
    std::cerr << "quinzelot: this build has no window; run build/quinzelot --headless SCRIPT\n";
    return 1;
#endif
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    const quinzelot::ParsedCommandLine parsed = quinzelot::parse_command_line(arguments);
    if (!parsed.error.empty()) {
        std::cerr << "quinzelot: " << parsed.error << "\n";
        return 2;
    }
    switch (parsed.command_line.mode) {
        case quinzelot::RunMode::help:
            std::cout << quinzelot::usage_text();
            return 0;
        case quinzelot::RunMode::version:
            std::cout << "quinzelot " << QUINZELOT_VERSION << "\n";
            return 0;
        case quinzelot::RunMode::headless:
            return quinzelot::run_headless(parsed.command_line.headless, program);
        case quinzelot::RunMode::window:
            break;
    }
    return run_window();
}
