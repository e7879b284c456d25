/*
 * Wraps a program so that it runs on a RecordingPlatform, which stands between it and the real
 * platform and writes to the recording's file. The file is opened at each call of the wrapped
 * program and closed by close_recording after the run.
 */
#include "app/recorded_program.h"

#include <utility>

#include "platform/headless/recording_platform.h"
#include "platform/host/shown_text.h"

namespace quinzelot {

// The returned program keeps a reference to `recording`, which must outlive it, but owns
// `program`.
Program recorded(Recording& recording, Program program) {
    return [&recording, program = std::move(program)](Platform& platform) {
        if (recording.file.open(recording.path)) {
            return 2;
        }
        RecordingPlatform recorder(platform, recording.file);
        try {
            const int status = program(recorder);
            recorder.finish();
            return status;
        } catch (const HostStop&) {
            // A stop by exception finishes the recording too, then goes on to the caller.
            recorder.finish();
            throw;
        }
    };
}

std::optional<Diagnostic> close_recording(Recording& recording) {
    const std::optional<std::string> failure = recording.file.close();
    if (!failure) {
        return std::nullopt;
    }
    // An empty file has nothing to replay, so the hint is left out.
    const bool kept = recording.file.size() > 0;
    return Diagnostic{"", "cannot write the recording " + shown_text(recording.path) + ": " +
                              *failure + (kept ? "; it replays up to its last whole event" : "")};
}

}  // namespace quinzelot
