/*
 * Installs process-wide signal actions through one sigaction helper: catching stores the signal's
 * number in a flag for the caller to poll, forwarding turns hangup and quit into SIGTERM, and
 * ignoring lets a failing write return its error.
 */
#include "app/stop_signals.h"

#include <array>

namespace quinzelot {
namespace {

// 0 means that no stop signal has come, since no signal has that number.
volatile std::sig_atomic_t g_stop_signal = 0;

constexpr std::array kStopSignals{SIGINT, SIGTERM, SIGHUP, SIGQUIT};

void keep_stop_signal(int number) {
    g_stop_signal = number;
}

void raise_terminate(int /*number*/) {
    std::raise(SIGTERM);
}

void handle(int number, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    sigaction(number, &action, nullptr);
}

}  // namespace

const volatile std::sig_atomic_t& catch_stop_signals() {
    for (const int number : kStopSignals) {
        // SA_RESETHAND: the handler is there for the first signal only.
        handle(number, keep_stop_signal, SA_RESETHAND);
    }
    return g_stop_signal;
}

void end_on_hangup_and_quit_as_on_terminate() {
    handle(SIGHUP, raise_terminate, 0);
    handle(SIGQUIT, raise_terminate, 0);
}

void report_failed_writes_instead_of_dying() {
    handle(SIGPIPE, SIG_IGN, 0);
    handle(SIGXFSZ, SIG_IGN, 0);
}

}  // namespace quinzelot
