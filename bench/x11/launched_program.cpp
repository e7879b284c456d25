/*
 * Starts a child with fork and exec, optionally under another user, and tracks it through m_pid
 * until it has been reaped. The constructor reports no failure: a child that could not switch user
 * or exec exits at once, and running() then returns false. The destructor relies on running() both
 * to test for the end and to collect the exit status.
 */
#include "bench/x11/launched_program.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

namespace quinzelot::x11_bench {
namespace {

// In the child, before exec: false where the user's identity cannot be taken.
bool become(const RunAs& user) {
    // The order matters: once setuid has given up root, the groups could no longer be changed.
    return initgroups(user.name.c_str(), user.gid) == 0 && setgid(user.gid) == 0 &&
           setuid(user.uid) == 0 && setenv("HOME", user.home.c_str(), 1) == 0 &&
           setenv("USER", user.name.c_str(), 1) == 0 &&
           setenv("LOGNAME", user.name.c_str(), 1) == 0;
}

}  // namespace

std::optional<RunAs> user_called(const std::string& name) {
    const passwd* entry = getpwnam(name.c_str());
    if (entry == nullptr) {
        return std::nullopt;
    }
    return RunAs{name, entry->pw_uid, entry->pw_gid, entry->pw_dir};
}

LaunchedProgram::LaunchedProgram(const std::vector<std::string>& command,
                                 const std::string& log_path, const std::optional<RunAs>& user) {
    std::vector<char*> arguments;
    for (const std::string& argument : command) {
        arguments.push_back(const_cast<char*>(argument.c_str()));
    }
    arguments.push_back(nullptr);
    m_started_at = std::chrono::steady_clock::now();
    m_pid = fork();
    if (m_pid == 0) {
        // Opened before the change of user, so the file is created with the bench's own rights.
        const int log =
            log_path.empty() ? -1 : open(log_path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (log >= 0) {
            dup2(log, STDOUT_FILENO);
            dup2(log, STDERR_FILENO);
            close(log);
        }
        if (user && !become(*user)) {
            // _exit skips the exit handlers and stdio buffers copied from the parent.
            _exit(126);
        }
        execv(arguments[0], arguments.data());
        _exit(127);
    }
}

bool LaunchedProgram::running() {
    // Covers a failed fork and a reaped child; kill with -1 would signal every process it may.
    if (m_pid <= 0) {
        return false;
    }
    int status = 0;
    if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_pid = -1;
        return false;
    }
    return true;
}

LaunchedProgram::~LaunchedProgram() {
    if (!running()) {
        return;
    }
    kill(m_pid, SIGTERM);
    // The window writes its settings as it closes; a program that hangs is ended outright.
    for (int tries = 0; tries < 500; ++tries) {
        // Up to 500 waits of 10 ms, so about 5 s.
        if (!running()) {
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
}

}  // namespace quinzelot::x11_bench
