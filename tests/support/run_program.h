#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace quinzelot::testing {

// What a finished process left: its exit status (-1 if it did not exit normally) and the bytes
// it wrote to standard output and standard error.
struct ProgramRun {
    int exit_status = -1;
    int killed_by = 0;
    std::string out;
    std::string err;
};

// How a run is set up beyond its arguments, to see what the program does when things go wrong.
struct ProgramSetup {
    // Files may grow to at most this many bytes, as on a disk that fills up; 0: no limit.
    std::uint64_t file_size_limit = 0;
    // The program may map at most this many bytes of memory; 0: no limit.
    std::uint64_t address_space_limit = 0;
    // Standard output is a pipe whose reading end is closed, as under `| head -c 0`.
    bool output_to_closed_pipe = false;
    // Standard output goes to this file instead (/dev/full); empty: to a file the run reads.
    std::filesystem::path output_to;
    // Sent to the program once `signal_when` holds `signal_when_holds`; 0: none.
    int signal = 0;
    std::filesystem::path signal_when;
    std::string signal_when_holds;
};

// Runs `program` with `arguments` in the directory `directory`, with standard input empty, and
// waits for it to end. Its status is -1 if it did not exit normally; `killed_by` is the signal
// that ended it then.
ProgramRun run_program(const std::string& program, const std::vector<std::string>& arguments,
                       const std::filesystem::path& directory, const ProgramSetup& setup = {});

}  // namespace quinzelot::testing
