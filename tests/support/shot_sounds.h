#pragma once

#include <vector>

#include "services/tone_output.h"
#include "support/fake_platform.h"

namespace quinzelot::testing {

// The loudspeaker's events of shot after shot, fired as the game's play loop fires them for as
// long as the button is held: each row from 198 up queues a one-tick tone of 3 x row + 50 Hz,
// and every `hit_every`th shot ends on a hit at row 150 of a target of value 7, with its two
// 19-tick notes of 50 and 100 times the value. Fires for `seconds` of machine time; the time
// at which the last note has ended comes back in `end`.
inline std::vector<FakePlatform::Sound> shot_sounds(double seconds, int hit_every,
                                                    MachineTime& end) {
    FakePlatform platform;
    platform.wait_forever();
    Machine machine(platform);
    ToneOutput tones(machine);
    const auto until = static_cast<MachineTime>(seconds * static_cast<double>(kTimerHz));
    for (int shot = 1; machine.now() < until; ++shot) {
        const bool hits = hit_every > 0 && shot % hit_every == 0;
        for (std::int16_t row = 198; row >= (hits ? 150 : 1); --row) {
            machine.spend(clocks_from_microseconds(40));  // the loop's pixel calls
            tones.play_tone(static_cast<std::int16_t>(3 * row + 50), 0.03f);
        }
        if (hits) {
            tones.play_tone(350, 0.6f);
            tones.play_tone(700, 0.6f);
        }
    }
    machine.wait_until([&] { return !tones.tone_timer_active(); });
    end = machine.now();
    return platform.sounds;
}

}  // namespace quinzelot::testing
