// When a game counts as still, the same for every host: 50 ms of machine time after the last
// change of its frames or its loudspeaker, or after the bell ends, and never while it sounds.
#include "platform/host/game_activity.h"

#include <gtest/gtest.h>

namespace quinzelot {
namespace {

constexpr MachineTime kAfter = GameActivity::kStillAfterClocks;
constexpr MachineTime kT = 10 * kTimerHz;  // any time well into a run

TEST(GameActivity, AGameIsStillFiftyMillisecondsAfterItsLastChangeAndNeverWhileItSounds) {
    struct Case {
        const char* name;
        void (*events)(GameActivity&);
        MachineTime still_from;  // 0: never within the second looked at
    };
    const Case cases[] = {
        {"nothing happened", [](GameActivity&) {}, 1},
        {"a frame changed", [](GameActivity& a) { a.frame_changed(kT); }, kT + kAfter},
        {"a note sounds on", [](GameActivity& a) { a.speaker_note(); }, 0},
        {"a note fell silent",
         [](GameActivity& a) {
             a.speaker_note();
             a.speaker_off(kT);
         },
         kT + kAfter},
        {"the bell", [](GameActivity& a) { a.bell(kT); }, kT + SoundMixer::kBellClocks + kAfter},
        {"a frame change while the bell sounds",
         [](GameActivity& a) {
             a.bell(kT);
             a.frame_changed(kT + 1000);
         },
         kT + SoundMixer::kBellClocks + kAfter},
        {"the loudspeaker off after a later frame change",
         [](GameActivity& a) {
             a.frame_changed(kT + 1000);
             a.speaker_off(kT);
         },
         kT + 1000 + kAfter},
    };
    for (const Case& c : cases) {
        GameActivity activity;
        c.events(activity);
        EXPECT_EQ(activity.sounding(), c.still_from == 0) << c.name;
        for (const MachineTime now : {kT - 1, kT + kAfter - 1, kT + kAfter, kT + kAfter + 1001,
                                      kT + SoundMixer::kBellClocks + kAfter, kT + kTimerHz}) {
            const bool still = c.still_from != 0 && now >= c.still_from;
            EXPECT_EQ(activity.still_at(now), still) << c.name << " at " << now;
        }
    }
}

}  // namespace
}  // namespace quinzelot
