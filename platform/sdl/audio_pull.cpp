#include "platform/sdl/audio_pull.h"

#include <algorithm>

namespace quinzelot {

void pull_samples(SampleRing& ring, std::span<std::int16_t> out, PullCounters& counters) {
    const std::size_t taken = ring.pop(out);
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(taken), out.end(), std::int16_t{0});
    counters.takes.fetch_add(1, std::memory_order_relaxed);
    const bool started = counters.started.load(std::memory_order_relaxed);
    if (taken > 0 && !started) {
        counters.started.store(true, std::memory_order_relaxed);
    }
    if (taken < out.size() && started) {
        counters.underruns.fetch_add(1, std::memory_order_relaxed);
        counters.samples_missing.fetch_add(out.size() - taken, std::memory_order_relaxed);
    }
}

}  // namespace quinzelot
