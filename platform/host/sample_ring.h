#pragma once

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace quinzelot {

// A fixed ring of 16-bit samples between one producing thread and one consuming thread, with
// no lock and no allocation after construction, so that an audio callback may take from it.
// Each side owns one index and only reads the other's; the indices count every sample ever
// pushed or popped, so a full ring and an empty one never look alike.
class SampleRing {
  public:
    // Room for `capacity` samples, rounded up to a power of two.
    explicit SampleRing(std::size_t capacity)
        : m_capacity(std::bit_ceil(std::max<std::size_t>(capacity, 1))),
          m_samples(std::make_unique<std::int16_t[]>(m_capacity)) {}

    std::size_t capacity() const { return m_capacity; }

    // Producer: appends as many of `samples` as there is room for; returns how many.
    std::size_t push(std::span<const std::int16_t> samples) {
        const std::uint64_t write = m_written.load(std::memory_order_relaxed);
        const std::uint64_t read = m_read.load(std::memory_order_acquire);
        const std::size_t count =
            std::min(samples.size(), m_capacity - static_cast<std::size_t>(write - read));
        for (std::size_t i = 0; i < count; ++i) {
            m_samples[(write + i) & (m_capacity - 1)] = samples[i];
        }
        m_written.store(write + count, std::memory_order_release);
        return count;
    }

    // Consumer: fills the front of `out` with the oldest samples; returns how many.
    std::size_t pop(std::span<std::int16_t> out) {
        const std::uint64_t read = m_read.load(std::memory_order_relaxed);
        const std::uint64_t write = m_written.load(std::memory_order_acquire);
        const std::size_t count = std::min(out.size(), static_cast<std::size_t>(write - read));
        for (std::size_t i = 0; i < count; ++i) {
            out[i] = m_samples[(read + i) & (m_capacity - 1)];
        }
        m_read.store(read + count, std::memory_order_release);
        return count;
    }

    // Either side: the samples waiting, as of a moment during the call.
    std::size_t size() const {
        // The read index first: the write index, loaded after it, can only be at or past it.
        const std::uint64_t read = m_read.load(std::memory_order_acquire);
        const std::uint64_t write = m_written.load(std::memory_order_acquire);
        return static_cast<std::size_t>(write - read);
    }

  private:
    const std::size_t m_capacity;
    const std::unique_ptr<std::int16_t[]> m_samples;
    // Apart, so that the two threads do not fight over one cache line.
    alignas(64) std::atomic<std::uint64_t> m_written = 0;
    alignas(64) std::atomic<std::uint64_t> m_read = 0;
};

}  // namespace quinzelot
