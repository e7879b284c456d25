#pragma once

#include <functional>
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

    // End steps run in the order they were added.
    void add_end_step(EndStep step);

    // Runs `game` and every ending it leads to; returns the exit status of the process.
    int run(const std::function<void()>& game);

    // Runs the end steps and ends the program with status 0.
    [[noreturn]] void end_program();

  private:
    [[noreturn]] void report_error(ErrorCode code);
    [[noreturn]] void end_on_break();
    void run_end_steps();

    Machine& m_machine;
    TextScreen& m_screen;
    Keyboard& m_keyboard;
    std::vector<EndStep> m_end_steps;
    bool m_ended = false;
};

}  // namespace quinzelot
