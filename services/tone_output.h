#pragma once

#include <cstdint>

#include "services/machine.h"

namespace quinzelot {

// Tones on the loudspeaker from a short queue, played by the tone-tick process without gaps
// while the program goes on; a caller that asks faster than they sound is held to their pace.
class ToneOutput {
  public:
    explicit ToneOutput(Machine& machine);

    // Queues a note of `frequency` Hz lasting `duration` clock ticks.
    void play_tone(std::int16_t frequency, float duration);
    // Silences the loudspeaker at once and empties the queue.
    void stop_tones();

  private:
    Machine& m_machine;
};

}  // namespace quinzelot
