#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/headless/script.h"
#include "platform/host/diagnostic.h"

namespace quinzelot {

// A file a run reads or writes, as its messages name it ("the trace file"), with the place
// that asks for it ("script:4" for a script's line, empty for the command line).
struct RunFile {
    std::string what;
    std::string path;
    std::string where;
};

// The files a run is given: the script it reads (if any), the streams it writes as it goes
// (--trace, --wav, --record) and the screen files of the script's lines.
struct RunFiles {
    std::optional<RunFile> script;
    std::vector<RunFile> streams;
    std::vector<RunFile> screen_files;
};

// The screen files that the `screenshot`, `text` and `frame` lines of `script` write, each
// named by its line in the script at `script_path`.
std::vector<RunFile> screen_files_of(const Script& script, const std::string& script_path);

// Checks, before anything runs or any file is touched, that every stream can be created where
// it is asked for, and that no two of the files are one file: two streams, a stream and the
// script, or a screen file and the script or a stream. Files are compared by what they are
// (device and inode; for a file still to be made, its folder and name), so that "./x", a hard
// link or a symbolic link to x is x. Several screen files may be one file (a later one replaces
// it), and /dev/null takes any number of them. Returns what is wrong, or nullopt.
std::optional<Diagnostic> check_run_files(const RunFiles& files);

}  // namespace quinzelot
