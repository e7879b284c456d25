// The browser page's program: the game on the page's platform, its input recorded as it goes
// into a file of the page's memory, which the page offers as a download.
#include "app/recorded_program.h"
#include "game/program.h"
#include "platform/web/page_bridge.h"
#include "platform/web/web_platform.h"

int main() {
    quinzelot::WebPlatform platform;
    quinzelot::Recording recording;
    recording.path = quinzelot::page::kRecordingPath;
    const int status = quinzelot::recorded(recording, quinzelot::run_quinzelot)(platform);
    quinzelot::close_recording(recording);
    quinzelot::page::program_ended(status);
    return status;
}
