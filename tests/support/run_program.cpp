/*
 * Runs a program in a forked child and collects how it ended and what it wrote. The child applies
 * the limits, redirects its standard streams and changes directory before it becomes the program.
 * The parent may send a signal once a watched file holds a given text, then reaps the child and
 * reads the captured output back.
 */
#include "support/run_program.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "support/temp_dir.h"

namespace quinzelot::testing {

namespace {

// Waits until the file at `path` holds `text`: as long as it takes, for the program under test
// gets there on any machine, however loaded, unless it ends first.
void wait_for_text(pid_t child, const std::filesystem::path& path, const std::string& text) {
    while (read_file(path).find(text) == std::string::npos) {
        siginfo_t ended{};
        // WNOWAIT leaves an ended child unreaped, so its process ID stays reserved for the later
        // kill and waitpid still gets its status.
        if (waitid(P_PID, static_cast<id_t>(child), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 &&
            ended.si_pid == child) {
            return;
        }
        usleep(1000);
    }
}

}  // namespace

ProgramRun run_program(const std::string& program, const std::vector<std::string>& arguments,
                       const std::filesystem::path& directory, const ProgramSetup& setup) {
    // Output goes to files beside the run rather than pipes, so a chatty program cannot block.
    const TempDir capture;
    const std::string out_path = capture.file("stdout");
    const std::string err_path = capture.file("stderr");
    std::vector<std::string> argv_strings{program};
    argv_strings.insert(argv_strings.end(), arguments.begin(), arguments.end());
    // These pointers borrow the strings' buffers, so argv_strings must not change from here on.
    std::vector<char*> argv;
    for (std::string& argument : argv_strings) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    int closed_pipe[2] = {-1, -1};
    if (setup.output_to_closed_pipe && pipe(closed_pipe) != 0) {
        return {};
    }
    ProgramRun run;
    const pid_t child = fork();
    if (child == 0) {
        if (setup.file_size_limit != 0) {
            // Soft and hard limits are equal, and both survive execv.
            const rlimit limit{setup.file_size_limit, setup.file_size_limit};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (setup.address_space_limit != 0) {
            const rlimit limit{setup.address_space_limit, setup.address_space_limit};
            setrlimit(RLIMIT_AS, &limit);
        }
        const int in = open("/dev/null", O_RDONLY);
        const std::string out_file = setup.output_to.empty() ? out_path : setup.output_to.string();
        const int out = setup.output_to_closed_pipe
                            ? closed_pipe[1]
                            : open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (setup.output_to_closed_pipe) {
            close(closed_pipe[0]);
        }
        const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 ||
            dup2(err, 2) < 0 || chdir(directory.c_str()) != 0) {
            // _exit skips the destructors and exit handlers copied from the parent, so the child
            // does not remove the capture directory.
            _exit(127);
        }
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    // Writes fail with a broken pipe only when no process holds the reading end, so parent and
    // child both close theirs.
    if (setup.output_to_closed_pipe) {
        close(closed_pipe[0]);
        close(closed_pipe[1]);
    }
    if (child < 0) {
        return run;
    }
    if (setup.signal != 0) {
        wait_for_text(child, directory / setup.signal_when, setup.signal_when_holds);
        kill(child, setup.signal);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            return run;
        }
    }
    // Exiting with 3 gives exit_status 3 and killed_by 0; death by SIGKILL gives -1 and 9.
    run.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.killed_by = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    // With output sent elsewhere, this file was never created and out stays empty.
    run.out = read_file(out_path);
    run.err = read_file(err_path);
    return run;
}

}  // namespace quinzelot::testing
