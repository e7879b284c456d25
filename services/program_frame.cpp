#include "services/program_frame.h"

#include <cstdio>
#include <utility>

#include "services/call_costs.h"
#include "services/line_input.h"

namespace quinzelot {
namespace {

static_assert(ProgramFrame::kModuleName.size() == 8, "the report gives the module name in 8 bytes");

// The game code is one segment; each error gets its own offset so that a report names the
// kind of failure the way the PC's address named the failing call.
constexpr unsigned kCodeSegment = 0x1000;
constexpr unsigned kOffsetPerErrorCode = 0x10;

}  // namespace

ProgramFrame::ProgramFrame(Machine& machine, TextScreen& screen, Keyboard& keyboard)
    : m_machine(machine), m_screen(screen), m_keyboard(keyboard) {}

void ProgramFrame::add_end_step(EndStep step) {
    m_end_steps.push_back(std::move(step));
}

std::string ProgramFrame::error_address(ErrorCode code) {
    char address[10];
    std::snprintf(address, sizeof address, "%04X:%04X", kCodeSegment,
                  static_cast<unsigned>(code) * kOffsetPerErrorCode);
    return address;
}

int ProgramFrame::run(const std::function<void()>& game) {
    try {
        try {
            game();
            end_program();
        } catch (const RunTimeError& error) {
            report_error(error.code);
        } catch (const BreakKey&) {
            end_on_break();
        }
    } catch (const ProgramEnd& end) {
        return end.exit_status;
    } catch (const HostStop& stop) {
        try {
            finish(stop.exit_status);
        } catch (const ProgramEnd& end) {
            return end.exit_status;
        }
    }
}

void ProgramFrame::end_program() {
    finish(0);
}

void ProgramFrame::report_error(ErrorCode code) {
    // A failure must not end as a success, whatever the PC's run-time reported.
    finish_after(
        [&] {
            write_report_line_end();
            write_report(error_message(code));
            write_report(" in module ");
            write_report(kModuleName);
            write_report(" at address ");
            write_report(error_address(code));
            write_report_line_end();
            wait_for_return_key();
        },
        1);
}

void ProgramFrame::end_on_break() {
    finish_after(
        [&] {
            m_keyboard.discard_typed_ahead();
            write_report("*Break*");
            wait_for_return_key();
        },
        0);
}

void ProgramFrame::wait_for_return_key() {
    if (!m_machine.platform().console_is_interactive()) {
        return;
    }
    write_report_line_end();
    write_report("Hit any key to return to system");
    m_machine.spend(call_costs::report_delay_clocks);
    m_keyboard.wait_any_key();
    write_report_line_end();
}

void ProgramFrame::finish_after(const std::function<void()>& report, int exit_status) {
    try {
        report();
    } catch (const HostStop&) {
        // The host ended the run while the report was written or waited for its key: the
        // ending goes on with its own status.
    }
    finish(exit_status);
}

void ProgramFrame::write_report(std::string_view text) {
    m_machine.platform().console_write(text);
    m_screen.put_text(text);
}

void ProgramFrame::write_report_line_end() {
    m_machine.platform().console_write("\r\n");
    // On the screen the pair CR LF is one line end.
    m_screen.new_line();
}

void ProgramFrame::finish(int exit_status) {
    // A host that stops during an end step does not keep the later steps from running.
    for (;;) {
        try {
            run_end_steps();
            break;
        } catch (const HostStop&) {
        }
    }
    throw ProgramEnd{exit_status};
}

void ProgramFrame::run_end_steps() {
    while (m_end_steps_run < m_end_steps.size()) {
        const EndStep& step = m_end_steps[m_end_steps_run];
        ++m_end_steps_run;
        step();
    }
}

}  // namespace quinzelot
