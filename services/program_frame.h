#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "services/keyboard.h"
#include "services/machine.h"
#include "services/run_time_error.h"
#include "services/text_screen.h"

namespace quinzelot {

// Thrown once the end steps have run: the process ends with this status.
struct ProgramEnd {
    int exit_status = 0;
};

// The program's frame: the start-up state, the end steps that run in every ending, the normal
// end, the run-time error report and the break ending.
class ProgramFrame {
  public:
    using EndStep = std::function<void()>;

    ProgramFrame(Machine& machine, TextScreen& screen, Keyboard& keyboard);

    // End steps run in the order they were added, each at most once, in every ending.
    void add_end_step(EndStep step);

    // Runs `game` and every ending it leads to; returns the exit status of the process: 0 for
    // the normal end and the break ending, 1 after an error report, the host's own on HostStop.
    int run(const std::function<void()>& game);

    // Runs the end steps and ends the program with status 0.
    [[noreturn]] void end_program();

    // The module name and address that the error report gives for `code`.
    static constexpr std::string_view kModuleName = "QUINZELO";
    static std::string error_address(ErrorCode code);

  private:
    [[noreturn]] void report_error(ErrorCode code);
    [[noreturn]] void end_on_break();
    // "Hit any key to return to system" and its wait, where a person is there to press one.
    void wait_for_return_key();
    // Writes to standard output and, at the text cursor, to the game's screen.
    void write_report(std::string_view text);
    void write_report_line_end();
    // Runs `report`, then the end steps, and ends with `exit_status` even if the host stops.
    [[noreturn]] void finish_after(const std::function<void()>& report, int exit_status);
    [[noreturn]] void finish(int exit_status);
    void run_end_steps();

    Machine& m_machine;
    TextScreen& m_screen;
    Keyboard& m_keyboard;
    std::vector<EndStep> m_end_steps;
    std::size_t m_end_steps_run = 0;
};

}  // namespace quinzelot
