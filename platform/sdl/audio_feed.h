#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/host/sample_ring.h"
#include "platform/host/sound_mixer.h"
#include "platform/sdl/audio_device_demand.h"
#include "platform/sdl/audio_pull.h"

namespace quinzelot {

enum class Muting { audible, muted };

// What the game thread's side of the window's sound did over a run.
struct AudioFeedFigures {
    std::uint64_t samples_rendered = 0;
    // Silence added or left out to hold the latency while nothing sounded.
    std::uint64_t silent_samples_added = 0;
    std::uint64_t silent_samples_dropped = 0;
    // Single samples repeated or left out while sound played, when the device's clock drifted
    // too far to wait for a silence.
    std::uint64_t sound_samples_repeated = 0;
    std::uint64_t sound_samples_dropped = 0;
    // Samples that found the ring full (the device stopped taking them).
    std::uint64_t samples_lost = 0;
    // Times the feed came back from a rest: the sound had died away to nothing, and the game
    // thread neither rendered nor pushed until the next note or bell.
    std::uint64_t rests_ended = 0;
    // Rests after which the sound waited for the device, opened again, to take; from the first
    // feed with the sound to the push after that take, in nanoseconds of the steady clock.
    std::uint64_t device_waits = 0;
    std::int64_t device_wait_ns_total = 0;
    std::int64_t device_wait_ns_max = 0;
    // The most a sound after such a wait came later than it would have with the device open:
    // what the wait lasted beyond the silence put ahead of the sound.
    std::uint64_t late_after_device_wait_samples_max = 0;
    // From a push's newest sample's machine time to the moment it is taken from the ring at the
    // latest, in samples: the synthesiser's lookahead, the game thread's lateness and the ring
    // ahead of it; the mean is over the pushes.
    double latency_mean_samples = 0.0;
    std::uint64_t latency_max_samples = 0;
};

// The game thread's half of the window's sound: it feeds the loudspeaker's events to the
// synthesiser, renders up to machine time and pushes the samples into the ring that the audio
// callback empties. The device's clock drifts from the wall clock, to which machine time is
// locked, so the ring would slowly fill or run dry; the feed holds its fill at a target by
// adding or leaving out silence, and while sound plays for long, by repeating or leaving out
// single samples where the wave is flattest, no more often than the drift needs. What it holds is
// the lead of the ring over the device: the fill just after a push less what has come in since
// the device's last take, which, unlike the fill, stays the same between takes whenever and
// however often the feed pushes. Once the sound
// has died away to exactly nothing and no note or bell waits, the feed rests: it renders and
// pushes nothing, the ring runs dry and the device plays silence, until the game's next note
// or bell, when the ring is filled with silence to where it would stand had the feed gone on.
// A long rest closes the device (`AudioDeviceDemand`); the next note waits in the feed until the
// device has opened again and made its first take, and then goes into the ring as after any
// rest: a device that opens within the silence put ahead of the note changes nothing of it.
class AudioFeed {
  public:
    // How long the game thread may leave the ring unfed, unless the feed rests: a fraction of
    // what the ring holds.
    static constexpr MachineTime kFeedIntervalClocks = kTimerHz / 250;
    // Within this many samples of the target the lead is left alone while sound plays.
    static constexpr std::int64_t kToleranceSamples = 48;
    // While sound plays, one sample is repeated or left out per this many samples when the lead
    // is kToleranceSamples off, and proportionally more often further off: a 2 % rate at the
    // tolerance, far beyond the drift of a real device's clock, and a 3 % drift (a crude device
    // that times itself by sleeping) held within 1.5 ms.
    static constexpr double kSamplesBetweenAdjustmentsAtTolerance = 50.0;

    // Feeds `ring`, which a device empties `take_samples` at a time, telling each other through
    // `device`, and telling `demand` when the device is needed; holds the ring's fill at about
    // `target_fill_samples` on average over a take.
    AudioFeed(SampleRing& ring, PullCounters& device, AudioDeviceDemand& demand,
              std::size_t take_samples, std::size_t target_fill_samples, SpeakerModel model);

    void note(MachineTime at, std::uint16_t divisor) {
        m_mixer.note(at, divisor);
        m_news = true;
    }
    void off(MachineTime at) {
        m_mixer.off(at);
        m_news = true;
    }
    void bell(MachineTime at) {
        m_mixer.bell(at);
        m_news = true;
    }

    // Renders up to `now` and pushes the samples, silenced when `muting` says so. The game thread
    // calls it at `wall_ns` (the steady clock's nanoseconds), `late_samples` after the wall time
    // of `now`.
    void feed(MachineTime now, Muting muting, std::int64_t wall_ns, std::uint64_t late_samples = 0);
    // Whether there is nothing to feed until the next note or bell. Cheap: the game thread asks
    // at every step.
    bool resting() const { return m_resting && !m_news && !m_awaiting_device; }

    const AudioFeedFigures& figures() const { return m_figures; }

  private:
    // Renders up to `now` onto the block, silenced when `muting` says so.
    void render(MachineTime now, Muting muting);
    // After a rest: whether the device takes, so that the block can go to its phase.
    bool device_ready();
    void count_device_wait(std::int64_t wall_ns, double late_samples);
    // What has come in since the device's last take, at `wall_ns`.
    double samples_since_take(std::int64_t wall_ns) const;
    // The first push after a rest: silence ahead of the block, to where the lead would stand had
    // the feed gone on.
    // Returns how much later than the target the block's first sample stands.
    double resume(std::size_t fill_before, double since_take);
    void hold_lead(std::size_t fill_before, double since_take);
    void move_silently(std::int64_t samples);
    void repeat_or_drop_in_sound(std::int64_t error);
    void record_latency(std::size_t fill_after, std::uint64_t late_samples);

    SampleRing& m_ring;
    PullCounters& m_device;
    AudioDeviceDemand& m_demand;
    const double m_take_samples;
    // The fill's mean over a take less half a take.
    const double m_target_lead;
    SoundMixer m_mixer;
    std::vector<std::int16_t> m_block;
    // The lead, averaged over the jitter of the device's takes.
    double m_mean_lead = 0.0;
    // What the lead may stand above the target without touching the sound: a device that took
    // longer to open than the silence ahead of a note delays the note by as much, which is left
    // to the next silence to take back.
    double m_lead_allowance = 0.0;
    bool m_resting = true;
    // A note came after a rest, and the block gathers its sound until the device takes.
    bool m_awaiting_device = false;
    std::int64_t m_awaiting_since_ns = 0;
    // A note, a silence or a bell came since the feed last rendered.
    bool m_news = false;
    // Samples due to be repeated or left out while sound plays; one goes at each whole.
    double m_adjustment_credit = 0.0;
    double m_latency_sum = 0.0;
    std::uint64_t m_latency_count = 0;
    AudioFeedFigures m_figures;
};

}  // namespace quinzelot
