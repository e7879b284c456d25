#pragma once

#include <atomic>

namespace quinzelot {

// Whether the player has muted the sound: the window's main thread flips it on the mute
// shortcut, the sound output reads it from any thread.
class MuteSwitch {
  public:
    // Main thread only: with one writer, reading and storing back cannot lose a flip.
    void toggle() { m_muted.store(!muted(), std::memory_order_relaxed); }
    // Before the run starts (--mute), or from the one writer.
    void set(bool muted) { m_muted.store(muted, std::memory_order_relaxed); }
    bool muted() const { return m_muted.load(std::memory_order_relaxed); }

  private:
    std::atomic<bool> m_muted = false;
};

}  // namespace quinzelot
