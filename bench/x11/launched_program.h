#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace quinzelot::x11_bench {

// A user to run the program as (the bench itself runs as root): a player's start differs from
// root's (Xlib keeps its compose cache only for users).
struct RunAs {
    std::string name;
    uid_t uid = 0;
    gid_t gid = 0;
    std::string home;
};

// The user called `name`, or nullopt where there is none.
std::optional<RunAs> user_called(const std::string& name);

// The program under measurement, started by fork and exec as a desktop would start it, and
// ended (SIGTERM, as closing a session does) when this goes.
class LaunchedProgram {
  public:
    // `command` is the program's path and its arguments; its output goes to `log_path`, or
    // where ours goes when that is empty. With `user` it runs as that user, in its home.
    LaunchedProgram(const std::vector<std::string>& command, const std::string& log_path,
                    const std::optional<RunAs>& user = std::nullopt);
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
