/*
 * Takes one start of the program from its arguments to its exit status. run parses the command
 * line, answers help, version and --print-config at once, and otherwise gathers and checks the
 * run's files and hands one Program to the headless runner or to the window. The window and the
 * clip writer depend on build flags and are looked up by name in modules when wanted. A recording
 * wraps the Program before the run and is closed after it. run itself returns 2 when the
 * arguments, the script or the files are refused; main turns an exception into a message and
 * status 1.
 */
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "app/output_files.h"
#include "app/recorded_program.h"
#include "app/report.h"
#include "app/settings_file.h"
#include "app/stop_signals.h"
#include "game/program.h"
#include "platform/headless/headless_run.h"

#if defined(QUINZELOT_WITH_SDL) || defined(QUINZELOT_WITH_VIDEO)
#include "app/loadable_module.h"
#endif
#ifdef QUINZELOT_WITH_SDL
#include "app/library_prefetch.h"
#include "platform/sdl/window.h"
#endif
#ifdef QUINZELOT_WITH_VIDEO
#include "platform/video/clip_encoder.h"
#endif

namespace quinzelot {
namespace {

// The program both platforms run.
int program(Platform& platform) {
    return run_quinzelot(platform);
}

// Writes `text` (the help or the version) to standard output; a write that fails (a full disk)
// is reported with status 1.
int print(std::string_view name, const std::string& text) {
    // The flush belongs to the check below: without it the text could still sit in the buffer, and
    // a failed write would show only after the status was chosen.
    std::cout << text << std::flush;
    if (!std::cout) {
        std::cerr << name << ": cannot write the standard output: " << std::strerror(errno) << "\n";
        return 1;
    }
    return 0;
}

#ifdef QUINZELOT_WITH_VIDEO
// Clips come from the clip module, loaded by the first run that writes one.
std::unique_ptr<ClipSink> open_video_clip(const std::string& path, int scale, std::string& error) {
    // Looked up on each call. A failure goes back as a null pointer with the reason in error, not
    // as an exception.
    const Checked<void*> entry = module_symbol(kClipModuleFile, kClipModuleEntry);
    if (!entry.ok()) {
        error = "cannot write the video " + path + ": " + describe(entry.diagnostic());
        return nullptr;
    }
    // The lookup gives a bare address, so OpenClipEntry has to match the function the module
    // really exports; the compiler cannot check the cast. The pointer returned is owned by the
    // unique_ptr from here on.
    return std::unique_ptr<ClipSink>(
        reinterpret_cast<OpenClipEntry*>(entry.value())(path, scale, error));
}
#endif

#ifdef QUINZELOT_WITH_SDL
// The window's notices in the program's lines: the way to run without a window names the
// program as it was started, so that it works where it is installed.
void tell_user(std::string_view name, const char* started_as, const WindowNotice& notice) {
    switch (notice.kind) {
        case WindowNotice::Kind::no_window:
            std::cerr << name << ": cannot open a window (" << notice.detail
                      << "); to play without one, run " << started_as << " --headless SCRIPT\n";
            return;
        case WindowNotice::Kind::display_gone:
            std::cerr << name << ": the game ended: " << notice.detail << "\n";
            return;
        case WindowNotice::Kind::remark:
            std::cerr << name << ": " << notice.detail << "\n";
            return;
    }
}
#endif

// The window's options: the settings file's under the command line's, each line of the file
// that could not be taken reported.
struct WindowSetup {
    WindowOptions options;
    // Kept after the settings are read because run_window saves the window's state under the same
    // path. Without a path nothing is read and nothing saved.
    std::optional<std::filesystem::path> settings_path;
};

WindowSetup window_setup(std::string_view name, const CommandLine& command_line) {
    WindowSetup setup;
    // --config replaces the default path; the two files are not combined.
    setup.settings_path = command_line.config_path
                              ? std::optional<std::filesystem::path>(*command_line.config_path)
                              : default_settings_path();
    WindowOptions from_file;
    if (setup.settings_path) {
        SettingsRead read = load_settings(*setup.settings_path);
        // Warnings do not stop the start: the options that were read are still used.
        for (const Diagnostic& warning : read.warnings) {
            report(std::cerr, name, warning);
        }
        from_file = read.options;
    }
    // The given names tell an option typed with its default value from one left out: with nearest
    // in the file, --scaler sharp still has to win, though sharp is also the default.
    setup.options = with_command_line(from_file, command_line.window, command_line.given);
    return setup;
}

// Takes the setup by value because it adds the callbacks and the exit-state pointer to the options
// before passing them on.
int run_window(std::string_view name, const char* started_as, WindowSetup setup,
               const Program& chosen) {
#ifdef QUINZELOT_WITH_SDL
    end_on_hangup_and_quit_as_on_terminate();
    std::optional<WindowState> at_exit;
    // The window writes through this pointer, so at_exit must live until the call into the module
    // has returned. If it is still empty then, no state is saved.
    setup.options.state_at_exit = &at_exit;
#ifdef QUINZELOT_WITH_VIDEO
    setup.options.open_clip = open_video_clip;
#endif
    // Captures the parameters by reference, which holds because the callback is used only while
    // this function runs.
    setup.options.tell_user = [&](const WindowNotice& notice) {
        tell_user(name, started_as, notice);
    };
    const Checked<void*> entry =
        module_symbol_read_ahead(kWindowModuleFile, kWindowModuleEntry, window_library_list());
    if (!entry.ok()) {
        // A module that cannot be loaded is reported like a window that cannot open, so the user
        // is pointed to --headless in both cases.
        setup.options.tell_user({WindowNotice::Kind::no_window, describe(entry.diagnostic())});
        return 1;
    }
    // As with the clip entry, the type in the cast must agree with the module's function.
    const int status = reinterpret_cast<RunInWindow*>(entry.value())(setup.options, chosen);
    if (at_exit && setup.settings_path) {
        // A state that cannot be saved is reported but leaves the status alone: the game itself
        // has already ended.
        if (const std::optional<Diagnostic> failed =
                remember_window_state(*setup.settings_path, *at_exit)) {
            report(std::cerr, name, *failed);
        }
    }
    return status;
#else
    (void)setup;
    (void)chosen;
    std::cerr << name << ": this build has no window; run " << started_as << " --headless SCRIPT\n";
    return 1;
#endif
}

// What main is doing, for the line that says what could not be done when memory runs out.
std::string_view g_doing = "start";

// Runs what the command line asks for; returns the exit status.
int run(std::string_view name, const char* started_as,
        const std::vector<std::string_view>& arguments) {
    const Checked<CommandLine> parsed = parse_command_line(arguments);
    if (!parsed.ok()) {
        report(std::cerr, name, parsed.diagnostic());
        return 2;
    }
    const CommandLine& command_line = parsed.value();
    switch (command_line.mode) {
        case RunMode::help:
            return print(name, usage_text());
        case RunMode::version:
            return print(name, "quinzelot " QUINZELOT_VERSION "\n");
        case RunMode::headless:
        case RunMode::window:
            break;
    }
    const bool headless = command_line.mode == RunMode::headless;
    WindowSetup window;
    if (!headless) {
        window = window_setup(name, command_line);
        // Asked only on the window's path, since the parser refuses --print-config together with
        // --headless. It returns before the files are checked, so nothing is played or recorded.
        if (command_line.print_config) {
            return print(name, settings_text(window.options));
        }
    }
    // Filled from the options below and checked in one call before the game starts, so a bad path
    // is reported before any play is lost.
    RunFiles files;
    std::optional<Script> script;
    if (headless) {
        // main puts this after "not enough memory to", so each value has to read on from those
        // words.
        g_doing = "read the script";
        Checked<Script> loaded = load_script(command_line.headless.script_path);
        if (!loaded.ok()) {
            // A compiler's kind of line: the script's place comes first.
            std::cerr << describe(loaded.diagnostic()) << "\n";
            return 2;
        }
        script = std::move(loaded.value());
        files.script = RunFile{"the script", command_line.headless.script_path, ""};
        // Must come before the script is moved into run_headless further down.
        files.screen_files = screen_files_of(*script, command_line.headless.script_path);
        if (command_line.headless.trace_path) {
            files.streams.push_back({"the trace file", *command_line.headless.trace_path, ""});
        }
        if (command_line.headless.wav_path) {
            files.streams.push_back({"the WAV file", *command_line.headless.wav_path, ""});
        }
        if (command_line.headless.video_path) {
            files.streams.push_back({"the video", *command_line.headless.video_path, ""});
        }
    }
    // Outside the headless block because --record works in both modes.
    if (command_line.record_path) {
        files.streams.push_back({"the recording", *command_line.record_path, ""});
    }
    if (const std::optional<Diagnostic> problem = check_run_files(files)) {
        report(std::cerr, name, *problem);
        return 2;
    }

    g_doing = "run the game";
    Recording recording;
    Program chosen = program;
    if (command_line.record_path) {
        recording.path = *command_line.record_path;
        // Wraps the program in place, so both branches below start the recorded one without having
        // to know it.
        chosen = recorded(recording, chosen);
    }
    int status = 0;
    if (headless) {
        // A copy, because the parsed command line is const and open_clip may still have to be set.
        HeadlessOptions options = command_line.headless;
#ifdef QUINZELOT_WITH_VIDEO
        options.open_clip = open_video_clip;
#endif
        // The script is present here, since a failed load has already returned, and it is not used
        // again after the move. catch_stop_signals is called on this path only.
        const HeadlessOutcome outcome =
            run_headless(options, std::move(*script), chosen, &catch_stop_signals());
        // Printing these does not change the status; the outcome carries its own.
        for (const Diagnostic& problem : outcome.problems) {
            report(std::cerr, name, problem);
        }
        status = outcome.exit_status;
    } else {
        status = run_window(name, started_as, std::move(window), chosen);
    }
    // Also reached when the game ended with a status other than 0, so the recording of a failed
    // run is closed too.
    if (command_line.record_path) {
        if (const std::optional<Diagnostic> problem = close_recording(recording)) {
            report(std::cerr, name, *problem);
            // Raises a 0 to 1 but keeps a higher status from the run itself.
            status = std::max(status, 1);
        }
    }
    return status;
}

}  // namespace
}  // namespace quinzelot

int main(int argc, char** argv) {
    // Worked out before the try block because both handlers print it. argc may be 0, and then
    // there is no argv[0] to use.
    const std::string_view name = quinzelot::program_name(argc > 0 ? argv[0] : nullptr);
    quinzelot::report_failed_writes_instead_of_dying();
    // Whatever the script or command line holds, the program ends with a message, never a crash.
    try {
        return quinzelot::run(name, argc > 0 ? argv[0] : "quinzelot",
                              std::vector<std::string_view>(argv + 1, argv + argc));
    } catch (const std::bad_alloc&) {
        // This handler has to stand before the one for std::exception, which would otherwise catch
        // bad_alloc as well and leave out what was being done.
        std::cerr << name << ": not enough memory to " << quinzelot::g_doing << "\n";
        return 1;
    } catch (const std::exception& error) {
        std::cerr << name << ": " << error.what() << "\n";
        return 1;
    }
}
