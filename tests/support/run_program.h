#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace quinzelot::testing {

// What a finished process left: its exit status (-1 if it did not exit normally) and the bytes
// it wrote to standard output and standard error.
struct ProgramRun {
    int exit_status = -1;
    std::string out;
    std::string err;
};

// Runs `program` with `arguments` in the directory `directory`, with standard input empty, and
// waits for it to end.
ProgramRun run_program(const std::string& program, const std::vector<std::string>& arguments,
                       const std::filesystem::path& directory);

}  // namespace quinzelot::testing
