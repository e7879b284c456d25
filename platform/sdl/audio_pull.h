#pragma once

#include <atomic>
#include <cstdint>
#include <span>

#include "platform/host/sample_ring.h"

namespace quinzelot {

// What the audio callback counts; the main thread reads it once the device has stopped.
struct PullCounters {
    std::atomic<std::uint64_t> takes = 0;
    // Takes that found fewer samples than the device asked for, after the first sample came.
    std::atomic<std::uint64_t> underruns = 0;
    std::atomic<std::uint64_t> samples_missing = 0;
    std::atomic<bool> started = false;
};

// The audio callback's work: fills `out` from `ring` and the rest with silence. Before the
// game thread's first sample the device waits in silence, which is no underrun. No lock, no
// allocation, nothing but the ring and the counters.
void pull_samples(SampleRing& ring, std::span<std::int16_t> out, PullCounters& counters);

}  // namespace quinzelot
