#pragma once

#include <optional>

#include "platform/host/frame_persistence.h"
#include "platform/seam/display.h"
#include "platform/seam/machine_time.h"

namespace quinzelot {

// The frame interval of a display refreshed `refresh_hz` times a second, in machine time.
constexpr MachineTime frame_interval_at(int refresh_hz) {
    return kTimerHz / static_cast<MachineTime>(refresh_hz);
}

// Cuts machine time into frame intervals and composes each frame with FramePersistence: the
// marks the screen held during the interval. The platform reports every step of machine time
// here; the game never waits for a frame.
class FrameComposer {
  public:
    // Frames end on the grid of whole `interval`s of machine time, the first at time 0.
    explicit FrameComposer(MachineTime interval) : m_interval(interval) {}

    // Machine time has reached `now` with the screen as `display` shows it. True when this ends a
    // frame interval that was composed; frame() then holds that frame.
    bool observe(const Display& display, MachineTime now);
    // The last frame ended.
    const Display& frame() const { return m_frame; }
    // Whether it differs from the frame before it.
    bool frame_changed() const { return m_frame_changed; }
    // The pixel rows in which it differs from the frame before it.
    RowBand changed_rows() const { return m_persistence.changed_rows(); }
    // The machine time at which the frame under way ends.
    MachineTime next_frame_end() const { return m_next_due; }
    // The next frame ends at the first step at or after `due` instead (a window moves it to just
    // before its next present); later frames follow on the grid from there.
    void end_next_frame_at(MachineTime due);
    // When a step was observed since the last frame ended: the machine time at which observing
    // again ends the frame that shows it. A platform that goes idle comes back then.
    std::optional<MachineTime> unshown_until() const;
    // Frames are composed from `start` on: the first frame composed is the first that begins at
    // or after it. Before, the composer keeps only the grid. A platform that shows a frame only
    // now and then (a headless script) starts composing a little before each, far enough that
    // the frame it shows began after composing did.
    void compose_from(MachineTime start);

  private:
    MachineTime m_interval;
    MachineTime m_next_due = 0;
    bool m_unshown = false;
    MachineTime m_compose_from = 0;
    MachineTime m_last_step = 0;
    std::uint64_t m_pixel_writes_at_frame_end = 0;
    bool m_composing = true;
    bool m_frame_changed = false;
    FramePersistence m_persistence;
    Display m_frame;
};

}  // namespace quinzelot
