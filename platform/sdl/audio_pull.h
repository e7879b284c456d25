#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <span>

#include "platform/host/sample_ring.h"

namespace quinzelot {

// What the audio callback and the game thread's feed tell each other; the main thread reads the
// counts once the device has stopped.
struct PullCounters {
    std::atomic<std::uint64_t> takes = 0;
    // Takes that found fewer samples than the device asked for while the feed was not resting.
    std::atomic<std::uint64_t> underruns = 0;
    std::atomic<std::uint64_t> samples_missing = 0;
    // Set by the feed while it rests (from the start until the first sound, and whenever the
    // sound has died away): the ring then runs dry on purpose, and the device plays silence.
    std::atomic<bool> feed_resting = true;
    // When the last take was made, in nanoseconds of the steady clock; 0 before the first.
    std::atomic<std::int64_t> last_take_ns = 0;
};

// The steady clock's nanoseconds: the time stamps of the takes, and of what is compared with them.
inline std::int64_t steady_clock_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The audio callback's work at `now_ns` (the steady clock's nanoseconds): fills `out` from
// `ring` and the rest with silence. No lock, no allocation, nothing but the ring and the
// counters.
void pull_samples(SampleRing& ring, std::span<std::int16_t> out, PullCounters& counters,
                  std::int64_t now_ns);

}  // namespace quinzelot
