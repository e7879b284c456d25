#pragma once

#include <algorithm>

#include "platform/host/sound_mixer.h"
#include "platform/seam/machine_time.h"

namespace quinzelot {

// Whether a game counts as still, for how far a host lets machine time run ahead of its clock:
// a still game (polling for a key, or flashing its gun in the same place) may run further ahead
// and wakes less often. The game is active while the loudspeaker sounds, and for 50 ms of
// machine time after the loudspeaker falls silent, after the bell ends, and after a frame that
// showed a change.
class GameActivity {
  public:
    static constexpr MachineTime kStillAfterClocks = kTimerHz / 20;

    void speaker_note() { m_sounding = true; }
    void speaker_off(MachineTime at) {
        m_sounding = false;
        m_active_until = std::max(m_active_until, at + kStillAfterClocks);
    }
    void bell(MachineTime at) {
        m_active_until = std::max(m_active_until, at + SoundMixer::kBellClocks + kStillAfterClocks);
    }
    // A frame that ended at `now` differs from the one before.
    void frame_changed(MachineTime now) {
        m_active_until = std::max(m_active_until, now + kStillAfterClocks);
    }

    bool sounding() const { return m_sounding; }
    bool still_at(MachineTime now) const { return !m_sounding && now >= m_active_until; }

  private:
    bool m_sounding = false;
    MachineTime m_active_until = 0;
};

}  // namespace quinzelot
