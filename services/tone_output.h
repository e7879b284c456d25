#pragma once

#include <array>
#include <cstdint>

#include "services/machine.h"

namespace quinzelot {

// One queued note: its length in tone ticks and the tone generator's count (pitch 1193180 /
// divisor Hz).
struct ToneNote {
    std::uint16_t ticks = 0;
    std::uint16_t divisor = 0;
};

// The notes that have not started yet, first in first out, in storage fixed for the whole run.
class ToneQueue {
  public:
    static constexpr std::uint16_t kCapacity = 38;

    bool full() const { return m_count == kCapacity; }
    bool empty() const { return m_count == 0; }
    std::uint16_t size() const { return m_count; }
    // Appends `note`; the queue must not be full.
    void push(ToneNote note);
    // Takes the first note; the queue must not be empty.
    ToneNote pop();
    void clear();

  private:
    std::array<ToneNote, kCapacity> m_notes{};
    std::uint16_t m_first = 0;
    std::uint16_t m_count = 0;
};

// Tones on the loudspeaker from a short queue, played by the tone-tick process without gaps
// while the program goes on; a caller that asks faster than they sound is held to their pace.
class ToneOutput {
  public:
    explicit ToneOutput(Machine& machine);
    ToneOutput(const ToneOutput&) = delete;
    ToneOutput& operator=(const ToneOutput&) = delete;

    // Queues a note of `frequency_hz` lasting `duration_clock_ticks`.
    void play_tone(std::int16_t frequency_hz, float duration_clock_ticks);
    // Silences the loudspeaker at once and empties the queue.
    void stop_tones();
    // One step of the tick process; the machine runs it at every tone tick of a burst.
    void tone_tick();

    // Notes queued that have not started.
    std::uint16_t waiting_notes() const { return m_queue.size(); }
    // Tone ticks left of the sounding note; 0 when none sounds.
    std::uint16_t remaining_ticks() const { return m_remaining_ticks; }
    // Whether a burst is under way: the tick process runs and the loudspeaker is switched on.
    bool tone_timer_active() const { return m_tone_timer_active; }
    // Tone ticks counted modulo 32 over the whole run; it keeps its value between bursts.
    std::uint8_t tick_count() const { return m_tick_count; }

  private:
    void silence();
    void end_burst();

    Machine& m_machine;
    ToneQueue m_queue;
    std::uint16_t m_remaining_ticks = 0;
    bool m_tone_timer_active = false;
    std::uint8_t m_tick_count = 0;
};

}  // namespace quinzelot
