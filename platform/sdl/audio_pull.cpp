#include "platform/sdl/audio_pull.h"

#include <algorithm>

namespace quinzelot {

void pull_samples(SampleRing& ring, std::span<std::int16_t> out, PullCounters& counters,
                  std::int64_t now_ns) {
    // Read before the ring: a feed that stops resting pushes first, so a shortfall seen after
    // it was found resting is the silence it left.
    const bool resting = counters.feed_resting.load(std::memory_order_acquire);
    const std::size_t taken = ring.pop(out);
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(taken), out.end(), std::int16_t{0});
    counters.takes.fetch_add(1, std::memory_order_relaxed);
    counters.last_take_ns.store(now_ns, std::memory_order_relaxed);
    if (taken < out.size() && !resting) {
        counters.underruns.fetch_add(1, std::memory_order_relaxed);
        counters.samples_missing.fetch_add(out.size() - taken, std::memory_order_relaxed);
    }
}

}  // namespace quinzelot
