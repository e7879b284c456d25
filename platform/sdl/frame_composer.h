#pragma once

#include <optional>

#include "platform/display.h"
#include "platform/machine_time.h"
#include "platform/sdl/shared_frame.h"

namespace quinzelot {

// Decides what the frames of the window show. Each frame interval of machine time gives at most
// one snapshot: the display as it stands when the interval is over. The game thread reports every
// step of machine time here and never waits for a frame.
class FrameComposer {
  public:
    // Snapshots go to `frames`, at most one per `interval` of machine time.
    FrameComposer(SharedFrame& frames, MachineTime interval)
        : m_frames(frames), m_interval(interval) {}

    // Machine time has reached `now` with the screen as `display` shows it.
    void observe(const Display& display, MachineTime now);
    // When the display last observed is not in a snapshot yet: the machine time at which observing
    // it again publishes it. The game calls this before going idle, so that its last drawing shows.
    std::optional<MachineTime> unpublished_until() const;

  private:
    SharedFrame& m_frames;
    MachineTime m_interval;
    MachineTime m_next_due = 0;
    bool m_unpublished = false;
};

}  // namespace quinzelot
