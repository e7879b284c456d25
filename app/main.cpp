#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "game/program.h"
#include "platform/headless/headless_run.h"
#include "platform/headless/recording_platform.h"

#ifdef QUINZELOT_WITH_SDL
#include "platform/sdl/window.h"
#endif

namespace quinzelot {
namespace {

using Program = std::function<int(Platform&)>;

// The program both platforms run.
int program(Platform& platform) {
    return run_quinzelot(platform);
}

// The program with its input recorded to `out`, up to the moment it ended.
Program recorded_program(std::ostream& out) {
    return [&out](Platform& platform) {
        RecordingPlatform recording(platform, out);
        try {
            const int status = program(recording);
            recording.finish();
            return status;
        } catch (const HostStop&) {
            recording.finish();
            throw;
        }
    };
}

// The one line for a recording that cannot be written, with the system's reason.
void report_unwritable_recording(const std::string& path) {
    std::cerr << "quinzelot: cannot write the recording " << path << ": " << std::strerror(errno)
              << "\n";
}

int run_window([[maybe_unused]] const CommandLine& command_line,
               [[maybe_unused]] const Program& chosen) {
#ifdef QUINZELOT_WITH_SDL
    return run_in_window(command_line.window, chosen);
#else
    std::cerr << "quinzelot: this build has no window; run build/quinzelot --headless SCRIPT\n";
    return 1;
#endif
}

// Runs what the command line asks for; returns the exit status.
int run(const std::vector<std::string_view>& arguments) {
    const Checked<CommandLine> parsed = parse_command_line(arguments);
    if (!parsed.ok()) {
        std::cerr << "quinzelot: " << describe(parsed.diagnostic()) << "\n";
        return 2;
    }
    const CommandLine& command_line = parsed.value();
    switch (command_line.mode) {
        case RunMode::help:
            std::cout << usage_text();
            return 0;
        case RunMode::version:
            std::cout << "quinzelot " << QUINZELOT_VERSION << "\n";
            return 0;
        case RunMode::headless:
        case RunMode::window:
            break;
    }
    std::ofstream recording;
    Program chosen = program;
    if (command_line.record_path) {
        recording.open(*command_line.record_path, std::ios::binary);
        if (!recording) {
            report_unwritable_recording(*command_line.record_path);
            return 2;
        }
        chosen = recorded_program(recording);
    }
    int status = command_line.mode == RunMode::headless
                     ? run_headless(command_line.headless, chosen)
                     : run_window(command_line, chosen);
    if (recording.is_open() && !recording.flush()) {
        report_unwritable_recording(*command_line.record_path);
        status = std::max(status, 1);
    }
    return status;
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
