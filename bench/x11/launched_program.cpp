#include "bench/x11/launched_program.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

namespace quinzelot::x11_bench {

LaunchedProgram::LaunchedProgram(const std::vector<std::string>& command,
                                 const std::string& log_path) {
    std::vector<char*> arguments;
    for (const std::string& argument : command) {
        arguments.push_back(const_cast<char*>(argument.c_str()));
    }
    arguments.push_back(nullptr);
    m_started_at = std::chrono::steady_clock::now();
    m_pid = fork();
    if (m_pid == 0) {
        const int log =
            log_path.empty() ? -1 : open(log_path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (log >= 0) {
            dup2(log, STDOUT_FILENO);
            dup2(log, STDERR_FILENO);
            close(log);
        }
        execv(arguments[0], arguments.data());
        _exit(127);
    }
}

bool LaunchedProgram::running() {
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
        if (!running()) {
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
}

}  // namespace quinzelot::x11_bench
