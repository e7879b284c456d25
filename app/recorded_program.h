#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/host/diagnostic.h"
#include "platform/host/record_file.h"
#include "platform/seam/platform.h"

namespace quinzelot {

using Program = std::function<int(Platform&)>;

// The --record file of a run.
struct Recording {
    std::string path;
    RecordFile file;
};

// `program` with its input written to the recording as it is taken. The file is created when
// the program starts, not before, so that a run that never starts (a bad script, no display)
// leaves an earlier recording as it was; one that cannot be created ends the run with status 2
// before the program starts.
Program recorded(Recording& recording, Program program);

// Closes the recording once the run is over; returns what went wrong with it, if anything.
std::optional<Diagnostic> close_recording(Recording& recording);

}  // namespace quinzelot
