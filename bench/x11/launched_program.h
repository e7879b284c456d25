#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace quinzelot::x11_bench {

// The program under measurement, started by fork and exec as a desktop would start it, and
// ended (SIGTERM, as closing a session does) when this goes.
class LaunchedProgram {
  public:
    // `command` is the program's path and its arguments; its output goes to `log_path`, or
    // where ours goes when that is empty.
    LaunchedProgram(const std::vector<std::string>& command, const std::string& log_path);
    LaunchedProgram(const LaunchedProgram&) = delete;
    LaunchedProgram& operator=(const LaunchedProgram&) = delete;
    ~LaunchedProgram();

    pid_t pid() const { return m_pid; }
    // Just before the fork: the start point of a start-up measured from exec.
    std::chrono::steady_clock::time_point started_at() const { return m_started_at; }
    // False once the program has ended by itself.
    bool running();

  private:
    pid_t m_pid = -1;
    std::chrono::steady_clock::time_point m_started_at;
};

}  // namespace quinzelot::x11_bench
