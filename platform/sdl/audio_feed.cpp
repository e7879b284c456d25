#include "platform/sdl/audio_feed.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/host/band_limited_step.h"

namespace quinzelot {
namespace {

// The fill is averaged over about 100 ms of pushed samples: long against the device's takes
// (a few ms each), short against any drift.
constexpr double kSmoothingSamples = 4800.0;
// Never more often than one in this many samples, which recovers from a stall of the host
// within seconds.
constexpr double kFewestSamplesBetweenAdjustments = 16.0;
// The newest sample a render gives lies this far behind the time rendered to.
constexpr std::uint64_t kLookaheadSamples = BandLimitedStep::kHalfWidth;

// A block this close to 0 throughout is silence: the end of the tail that the DC blocker leaves
// after a note, or nothing at all. Lengthening or shortening it is inaudible.
constexpr int kQuietLevel = 2;

bool quiet(const std::vector<std::int16_t>& block) {
    return std::ranges::all_of(block,
                               [](std::int16_t sample) { return std::abs(sample) <= kQuietLevel; });
}

// The sample inside `block` whose neighbours are closest to each other: repeating it or leaving
// it out there changes the wave least.
std::size_t flattest_sample(const std::vector<std::int16_t>& block) {
    std::size_t best = 1;
    int best_slope = std::abs(block[2] - block[0]);
    for (std::size_t k = 2; k + 1 < block.size(); ++k) {
        const int slope = std::abs(block[k + 1] - block[k - 1]);
        if (slope < best_slope) {
            best = k;
            best_slope = slope;
        }
    }
    return best;
}

}  // namespace

AudioFeed::AudioFeed(SampleRing& ring, std::size_t target_fill_samples, SpeakerModel model)
    : m_ring(ring), m_target_fill(static_cast<double>(target_fill_samples)), m_mixer(model) {
    // Room for a whole ring's worth, so that the steady state allocates nothing.
    m_block.reserve(ring.capacity());
}

void AudioFeed::feed(MachineTime now, Muting muting, std::uint64_t late_samples) {
    m_block.clear();
    m_mixer.render_until(now, m_block);
    if (m_block.empty()) {
        return;
    }
    m_figures.samples_rendered += m_block.size();
    if (muting == Muting::muted) {
        std::ranges::fill(m_block, std::int16_t{0});
    }
    const std::size_t fill_before = m_ring.size();
    hold_fill(fill_before);
    const std::size_t pushed = m_ring.push(m_block);
    m_fill_after_push = static_cast<double>(fill_before + pushed);
    m_figures.samples_lost += m_block.size() - pushed;
    record_latency(fill_before + pushed, late_samples);
}

void AudioFeed::hold_fill(std::size_t fill_before) {
    if (!m_started) {
        // Nothing has sounded yet: the first samples go out behind the whole target of silence.
        m_started = true;
        const auto missing =
            static_cast<std::ptrdiff_t>(m_target_fill) - static_cast<std::ptrdiff_t>(fill_before);
        m_block.insert(m_block.begin(),
                       static_cast<std::size_t>(std::max<std::ptrdiff_t>(missing, 0)),
                       std::int16_t{0});
        m_mean_fill = m_target_fill;
        return;
    }
    // Since the last push the fill has fallen, take by take, from what that push left to what
    // this one finds, over as much time as the block now pushed covers.
    const auto count = static_cast<double>(m_block.size());
    const double fill_meanwhile = (m_fill_after_push + static_cast<double>(fill_before)) / 2.0;
    m_mean_fill += (fill_meanwhile - m_mean_fill) * std::min(1.0, count / kSmoothingSamples);
    const auto error = static_cast<std::int64_t>(std::lround(m_mean_fill - m_target_fill));
    if (quiet(m_block)) {
        move_silently(-error);
        m_adjustment_credit = 0.0;
    } else if (std::abs(error) > kToleranceSamples) {
        repeat_or_drop_in_sound(error);
    } else {
        m_adjustment_credit = 0.0;
    }
}

void AudioFeed::move_silently(std::int64_t samples) {
    if (samples > 0) {
        const auto room = static_cast<std::int64_t>(m_ring.capacity()) -
                          static_cast<std::int64_t>(m_block.size());
        samples = std::min(samples, std::max<std::int64_t>(room, 0));
        // The block's last level held on: within a quiet block it differs from 0 by a trace.
        m_block.insert(m_block.end(), static_cast<std::size_t>(samples), m_block.back());
        m_figures.silent_samples_added += static_cast<std::uint64_t>(samples);
    } else {
        samples = -std::min(-samples, static_cast<std::int64_t>(m_block.size()));
        m_block.resize(m_block.size() - static_cast<std::size_t>(-samples));
        m_figures.silent_samples_dropped += static_cast<std::uint64_t>(-samples);
    }
    m_mean_fill += static_cast<double>(samples);
}

void AudioFeed::repeat_or_drop_in_sound(std::int64_t error) {
    const double spacing =
        std::max(kFewestSamplesBetweenAdjustments, kSamplesBetweenAdjustmentsAtTolerance *
                                                       static_cast<double>(kToleranceSamples) /
                                                       static_cast<double>(std::abs(error)));
    m_adjustment_credit += static_cast<double>(m_block.size()) / spacing;
    for (; m_adjustment_credit >= 1.0 && m_block.size() >= 3; m_adjustment_credit -= 1.0) {
        const auto at = m_block.begin() + static_cast<std::ptrdiff_t>(flattest_sample(m_block));
        if (error > 0) {
            m_block.erase(at);
            ++m_figures.sound_samples_dropped;
            m_mean_fill -= 1.0;
        } else {
            m_block.insert(at, *at);
            ++m_figures.sound_samples_repeated;
            m_mean_fill += 1.0;
        }
    }
}

void AudioFeed::record_latency(std::size_t fill_after, std::uint64_t late_samples) {
    const std::uint64_t latency = fill_after + kLookaheadSamples + late_samples;
    m_latency_sum += static_cast<double>(latency);
    ++m_latency_count;
    m_figures.latency_max_samples = std::max(m_figures.latency_max_samples, latency);
    m_figures.latency_mean_samples = m_latency_sum / static_cast<double>(m_latency_count);
}

}  // namespace quinzelot
