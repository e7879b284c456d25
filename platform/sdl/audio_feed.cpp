#include "platform/sdl/audio_feed.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/host/band_limited_step.h"

namespace quinzelot {
namespace {

// The lead is averaged over about 25 ms of pushed samples: long against the jitter of the
// device's takes, short against any drift, which it lets grow by this much before it sees it.
constexpr double kSmoothingSamples = 1200.0;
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

AudioFeed::AudioFeed(SampleRing& ring, PullCounters& device, AudioDeviceDemand& demand,
                     std::size_t take_samples, std::size_t target_fill_samples, SpeakerModel model)
    : m_ring(ring),
      m_device(device),
      m_demand(demand),
      m_take_samples(static_cast<double>(take_samples)),
      m_target_lead(static_cast<double>(target_fill_samples) - m_take_samples / 2.0),
      m_mixer(model) {
    // Room for a whole ring's worth, so that the steady state allocates nothing.
    m_block.reserve(ring.capacity());
    m_device.feed_resting.store(true, std::memory_order_release);
}

void AudioFeed::feed(MachineTime now, Muting muting, std::int64_t wall_ns,
                     std::uint64_t late_samples) {
    if (resting()) {
        return;
    }
    const bool resuming = m_resting;
    m_news = false;
    if (!m_awaiting_device) {
        m_block.clear();
        if (resuming) {
            m_mixer.skip_silence_until(now);
        }
    }
    render(now, muting);
    const bool waited = m_awaiting_device;
    if (resuming) {
        m_awaiting_device = !device_ready();
        if (m_awaiting_device) {
            if (!waited) {
                m_awaiting_since_ns = wall_ns;
            }
            return;
        }
    }
    const std::size_t fill_before = m_ring.size();
    const double since_take = samples_since_take(wall_ns);
    if (resuming) {
        const double late_samples_after_rest = resume(fill_before, since_take);
        if (waited) {
            count_device_wait(wall_ns, late_samples_after_rest);
        }
    } else if (!m_block.empty()) {
        hold_lead(fill_before, since_take);
    }
    if (!m_block.empty()) {
        const std::size_t pushed = m_ring.push(m_block);
        m_figures.samples_lost += m_block.size() - pushed;
        record_latency(fill_before + pushed, late_samples);
    }
    if (resuming) {
        // After the push: a take that finds the feed awake finds the samples too.
        m_resting = false;
        m_device.feed_resting.store(false, std::memory_order_release);
    }
    if (m_mixer.silent_until_a_change()) {
        m_resting = true;
        m_device.feed_resting.store(true, std::memory_order_release);
        m_demand.rest_from(wall_ns);
    }
}

void AudioFeed::render(MachineTime now, Muting muting) {
    const auto rendered_from = static_cast<std::ptrdiff_t>(m_block.size());
    m_mixer.render_until(now, m_block);
    m_figures.samples_rendered += m_block.size() - static_cast<std::size_t>(rendered_from);
    if (muting == Muting::muted) {
        std::fill(m_block.begin() + rendered_from, m_block.end(), std::int16_t{0});
    }
}

bool AudioFeed::device_ready() {
    // A device that takes longer to open than the ring holds (or never takes, being gone) is
    // not waited for any further: the sound goes on into the ring as into a stalled device's.
    return m_demand.device_taking(m_device.takes.load(std::memory_order_relaxed)) ||
           m_block.size() >= m_ring.capacity();
}

double AudioFeed::samples_since_take(std::int64_t wall_ns) const {
    if (m_device.takes.load(std::memory_order_relaxed) == 0) {
        return 0.0;
    }
    const std::int64_t last_take_ns = m_device.last_take_ns.load(std::memory_order_relaxed);
    // A device that has not taken for two takes' time has stalled, and where it stands is
    // unknown; the fill alone tells then.
    return std::clamp(
        static_cast<double>(wall_ns - last_take_ns) * SpeakerSynth::kSampleRateHz / 1e9, 0.0,
        2.0 * m_take_samples);
}

void AudioFeed::count_device_wait(std::int64_t wall_ns, double late_samples) {
    const std::int64_t waited_ns = wall_ns - m_awaiting_since_ns;
    ++m_figures.device_waits;
    m_figures.device_wait_ns_total += waited_ns;
    m_figures.device_wait_ns_max = std::max(m_figures.device_wait_ns_max, waited_ns);
    m_figures.late_after_device_wait_samples_max =
        std::max(m_figures.late_after_device_wait_samples_max,
                 static_cast<std::uint64_t>(std::lround(late_samples)));
}

double AudioFeed::resume(std::size_t fill_before, double since_take) {
    ++m_figures.rests_ended;
    // Silence ahead of the block, so that the lead stands where it would had the feed gone on.
    const double missing = m_target_lead + since_take - static_cast<double>(fill_before) -
                           static_cast<double>(m_block.size());
    if (missing > 0.0) {
        m_block.insert(m_block.begin(), static_cast<std::size_t>(std::lround(missing)),
                       std::int16_t{0});
    }
    // Where the ring and the block hold more than that, the lead stands above the target by as
    // much until the next silence.
    m_lead_allowance = std::max(0.0, -missing);
    m_mean_lead = m_target_lead + m_lead_allowance;
    m_adjustment_credit = 0.0;
    return m_lead_allowance;
}

void AudioFeed::hold_lead(std::size_t fill_before, double since_take) {
    const auto count = static_cast<double>(m_block.size());
    const double lead = static_cast<double>(fill_before) + count - since_take;
    m_mean_lead += (lead - m_mean_lead) * std::min(1.0, count / kSmoothingSamples);
    const double above_target = m_mean_lead - m_target_lead;
    if (quiet(m_block)) {
        move_silently(-std::lround(above_target));
        m_lead_allowance = 0.0;
        m_adjustment_credit = 0.0;
        return;
    }
    // The allowance only shrinks: a lead that comes down by itself is not held up.
    m_lead_allowance = std::clamp(above_target, 0.0, m_lead_allowance);
    const auto error = static_cast<std::int64_t>(std::lround(above_target - m_lead_allowance));
    if (std::abs(error) > kToleranceSamples) {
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
    m_mean_lead += static_cast<double>(samples);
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
            m_mean_lead -= 1.0;
        } else {
            m_block.insert(at, *at);
            ++m_figures.sound_samples_repeated;
            m_mean_lead += 1.0;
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
