// The browser page's program: the game on the page's platform, its input recorded for the
// page's download.
#include <ostream>

#include "game/program.h"
#include "platform/headless/recording_platform.h"
#include "platform/web/page_bridge.h"
#include "platform/web/page_recording.h"
#include "platform/web/web_platform.h"

int main() {
    quinzelot::WebPlatform platform;
    quinzelot::PageRecordingBuffer recording_buffer;
    std::ostream recording_stream(&recording_buffer);
    quinzelot::RecordingPlatform recording(platform, recording_stream);
    const int status = quinzelot::run_quinzelot(recording);
    recording.finish();
    recording_stream.flush();
    quinzelot::page::program_ended(status);
    return status;
}
