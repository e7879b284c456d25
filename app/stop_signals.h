#pragma once

#include <csignal>

namespace quinzelot {

// The signals that ask a run to end: SIGINT (Ctrl+C), SIGTERM, SIGHUP (the terminal closed) and
// SIGQUIT. Headless, they are caught: the number of the first one is kept in the flag returned,
// which the headless platform reads at each step to end the run through its end steps with its
// files finished. A second one ends the process at once, as it would have without the first.
const volatile std::sig_atomic_t& catch_stop_signals();

// In the window, SIGHUP and SIGQUIT end the program as SIGTERM does (the window's own handling
// ends the game as closing the window would).
void end_on_hangup_and_quit_as_on_terminate();

// A write to a closed pipe, or past the largest file the system allows this process, fails with
// an error the writer reports, rather than killing the program with its files unfinished.
void report_failed_writes_instead_of_dying();

}  // namespace quinzelot
