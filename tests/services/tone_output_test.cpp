/*
 * Plays notes through ToneOutput on a simulated clock and compares the sounds recorded by the fake
 * platform, start times included, with the expected list. Time moves when a test spends clocks,
 * when a call charges its cost or waits for the queue, and when play_out runs the burst to its
 * end. In the expected lists notes start on whole ticks counted from time zero, and an off appears
 * where a burst runs out or is stopped, not between joined notes.
 */
#include "services/tone_output.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "services/call_costs.h"
#include "services/run_time_error.h"
#include "support/fake_platform.h"

namespace quinzelot {
namespace {

using testing::FakePlatform;
using Sound = FakePlatform::Sound;

// Gives a point on the tick grid when compared with a time, and a length when passed to spend.
constexpr MachineTime tick(MachineTime k) {
    return k * kToneTickClocks;
}

Sound note_at(MachineTime at, std::uint16_t divisor, std::uint16_t ticks) {
    return {Sound::Kind::note, at, divisor, ticks};
}

Sound off_at(MachineTime at) {
    return {Sound::Kind::off, at};
}

struct Tones {
    Tones() { platform.wait_forever(); }

    // Lets the burst under way play to its end.
    void play_out() {
        machine.wait_until([&] { return !tones.tone_timer_active(); });
    }

    // Turns the thrown error into a value so a table can list it: nullopt means that the call
    // returned normally. Exceptions of other types pass through and fail the test.
    std::optional<ErrorCode> play(std::int16_t frequency, float duration) {
        try {
            tones.play_tone(frequency, duration);
        } catch (const RunTimeError& error) {
            return error.code;
        }
        return std::nullopt;
    }

    // The order matters: each member is built from the one above it, so they must be constructed
    // downwards and destroyed upwards.
    FakePlatform platform;
    Machine machine{platform};
    ToneOutput tones{machine};
};

struct PlayCase {
    std::int16_t frequency;
    float duration;
    std::optional<ErrorCode> error;
    std::uint16_t divisor;  // with `ticks`: the one note that sounds; ticks 0: nothing sounds
    std::uint16_t ticks;
};

TEST(ToneOutput, EachCallFromIdleSoundsOneNoteOfTheRoundedLengthOrFails) {
    constexpr auto illegal = ErrorCode::illegal_function_call;
    constexpr auto overflow = ErrorCode::overflow;
    // The float next below 2^31 is 2147483520, as singles are 128 apart there. Writing
    // 2147483647.0f would round up to 2^31 and test the overflow case instead.
    const float largest_below_2_31 = std::nextafter(2147483648.0f, 0.0f);
    // The expected lengths fit duration times 22, rounded half to even, then times 3/2 with the
    // fraction dropped: 0.6 gives 13.2, 13, then 19 ticks. Minus zero must fail although it
    // compares equal to 0.0f, so the sign itself counts. A huge negative duration is illegal, not
    // an overflow.
    const PlayCase cases[] = {
        {644, 0.03f, {}, 1852, 1},
        {1500, 0.1f, {}, 795, 3},
        {100, 0.6f, {}, 11931, 19},
        {440, 0.25f, {}, 2711, 9},   // 5.5 rounds to 6, not 7
        {440, 0.75f, {}, 2711, 24},  // 16.5 rounds to 16, not 17
        {440, 1.0f, {}, 2711, 33},
        {440, 0.02f, {}, 0, 0},  // 0.44 rounds to no length at all
        {36, 0.02f, {}, 0, 0},   // too short for the frequency to be looked at
        {-7, 0.02f, {}, 0, 0},
        {440, 0.0f, {}, 0, 0},
        {440, -0.5f, illegal, 0, 0},
        {440, -0.0f, illegal, 0, 0},
        {440, -1e30f, illegal, 0, 0},
        {440, 65535.4f, {}, 2711, 65535},
        {440, 65535.5f, illegal, 0, 0},
        {440, largest_below_2_31, illegal, 0, 0},
        {440, 2147483648.0f, overflow, 0, 0},
        {440, std::numeric_limits<float>::infinity(), overflow, 0, 0},
        {440, std::numeric_limits<float>::quiet_NaN(), overflow, 0, 0},
        {36, 2147483648.0f, overflow, 0, 0},  // the duration is checked first
        {36, -1.0f, illegal, 0, 0},
        {0, 1.0f, {}, 18, 33},  // a pause: sounds at 66288 Hz
        {36, 1.0f, illegal, 0, 0},
        {1, 1.0f, illegal, 0, 0},
        {-1, 1.0f, illegal, 0, 0},
        {std::numeric_limits<std::int16_t>::min(), 1.0f, illegal, 0, 0},
        {37, 1.0f, {}, 32248, 33},
        {32767, 1.0f, {}, 36, 33},
    };
    for (const PlayCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.frequency << " Hz, " << c.duration << " ticks");
        // A new set for each case puts the clock back to zero, so the first tick is always tick 1.
        Tones t;
        EXPECT_EQ(t.play(c.frequency, c.duration), c.error);
        t.play_out();
        std::vector<Sound> expected;
        if (c.ticks > 0) {
            // A note taken at tick 1 with n ticks ends n ticks later: 19 ticks put the off at tick
            // 20. For failing and too short calls the list stays empty, which also proves that no
            // stray off is recorded.
            expected = {note_at(tick(1), c.divisor, c.ticks), off_at(tick(1 + c.ticks))};
        }
        EXPECT_EQ(t.platform.sounds, expected);
    }
}

// The loop makes 198 calls, from 644 Hz down to 53 Hz. Two notes can be queued before the first
// tick, so the calls run ahead of the sound by two notes and then have to wait, which sets the
// pace of the loop.
TEST(ToneOutput, AShotOfOneTickNotesPlaysAsOneRunAndHoldsTheLoopToOnePassPerTick) {
    Tones t;
    std::vector<Sound> expected;
    std::size_t sounds_at_loop_end = 0;
    for (std::int16_t y = 198; y >= 1; --y) {
        const auto frequency = static_cast<std::int16_t>(3 * y + 50);
        t.machine.spend(clocks_from_microseconds(40));  // the loop's own pixel calls
        t.tones.play_tone(frequency, 0.03f);
        // Pass y = 198 sounds at tick 1 and pass y = 1 at tick 198, so the off falls on tick 199.
        const auto k = static_cast<MachineTime>(199 - y);
        expected.push_back(note_at(tick(k), static_cast<std::uint16_t>(1193180 / frequency), 1));
    }
    sounds_at_loop_end = t.platform.sounds.size();
    const MachineTime loop_end = t.machine.now();
    t.play_out();
    expected.push_back(off_at(tick(199)));

    EXPECT_EQ(t.platform.sounds, expected);
    // The last call returns as the 196th note starts; two notes are left to sound.
    EXPECT_EQ(sounds_at_loop_end, 196u);
    EXPECT_GE(loop_end, tick(196));
    EXPECT_LT(loop_end, tick(196) + clocks_from_microseconds(100));
}

TEST(ToneOutput, TwoNotesInQuickSuccessionJoinWithoutAGap) {
    Tones t;
    // 0.6 makes 19 ticks, so the second note starts at 1 + 19 = 20 and ends at 20 + 19 = 39.
    t.tones.play_tone(500, 0.6f);
    t.tones.play_tone(1000, 0.6f);
    EXPECT_LT(t.machine.now(), tick(1));  // neither call waited
    t.play_out();
    EXPECT_EQ(t.platform.sounds,
              (std::vector<Sound>{note_at(tick(1), 2386, 19), note_at(tick(20), 1193, 19),
                                  off_at(tick(39))}));
}

TEST(ToneOutput, ANoteAskedWhileOneSoundsWaitsForItsLastTickThenJoins) {
    Tones t;
    t.tones.play_tone(500, 0.6f);
    t.machine.spend(tick(2));
    t.tones.play_tone(1000, 0.6f);
    // Taken at tick 1 with 19 ticks, the first note has one tick left at tick 19.
    EXPECT_EQ(t.machine.now(), tick(19));
    t.play_out();
    EXPECT_EQ(t.platform.sounds,
              (std::vector<Sound>{note_at(tick(1), 2386, 19), note_at(tick(20), 1193, 19),
                                  off_at(tick(39))}));
}

TEST(ToneOutput, ANoteAfterTheQueueRanEmptyStartsANewBurstAfterSilence) {
    Tones t;
    t.tones.play_tone(1500, 0.1f);
    t.play_out();
    EXPECT_EQ(t.tones.tick_count(), 4);  // three ticks of sound and the one that ends it
    // Brings the clock to exactly 20000 whatever the calls have cost so far. The next burst then
    // starts on the following grid tick, the tenth, and not one full tick after the call.
    t.machine.spend(20000 - t.machine.now());
    t.tones.play_tone(1500, 0.1f);
    t.play_out();
    EXPECT_EQ(t.platform.sounds, (std::vector<Sound>{note_at(tick(1), 795, 3), off_at(tick(4)),
                                                     note_at(tick(10), 795, 3), off_at(tick(13))}));
    EXPECT_EQ(t.tones.tick_count(), 8);  // the counter goes on from the last burst
}

TEST(ToneOutput, AZeroDurationSilencesTheToneAtOnceAndDropsTheQueue) {
    struct StopCase {
        float duration;
        bool stops;
    };
    // The stop depends on the upper 16 bits of the single, not on its value. 1e-45f is stored as
    // bit pattern 1, so its upper half is zero; 2^-130 is stored as 0x00080000, whose upper half
    // is 8.
    const StopCase cases[] = {
        {0.0f, true},
        {1e-45f, true},                   // upper half of the single all zero
        {std::ldexp(1.0f, -130), false},  // too short to sound, but no stop either
        {0.02f, false},
    };
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.duration);
        Tones t;
        t.tones.play_tone(440, 1.0f);
        t.tones.play_tone(880, 1.0f);
        t.machine.spend(tick(5));
        // The silence is due as soon as the cost of the call is paid, without waiting for the next
        // tick. It has to be worked out beforehand because play_out may move the clock.
        const MachineTime stop_at = t.machine.now() + call_costs::tone_call_clocks;
        t.tones.play_tone(440, c.duration);
        t.play_out();
        if (c.stops) {
            EXPECT_EQ(t.platform.sounds,
                      (std::vector<Sound>{note_at(tick(1), 2711, 33), off_at(stop_at)}));
            EXPECT_EQ(t.tones.waiting_notes(), 0);
            EXPECT_EQ(t.tones.remaining_ticks(), 0);
        } else {
            EXPECT_EQ(t.platform.sounds,
                      (std::vector<Sound>{note_at(tick(1), 2711, 33), note_at(tick(34), 1355, 33),
                                          off_at(tick(67))}));
        }
    }
}

TEST(ToneOutput, StopTonesEndsABurstFromAnyStateAndTheTickProcessWithIt) {
    Tones t;
    t.tones.stop_tones();  // idle: nothing to silence
    t.tones.play_tone(440, 1.0f);
    t.tones.stop_tones();  // before the first tick: nothing has sounded yet
    EXPECT_FALSE(t.machine.tone_ticks_running());
    // Sounds at tick 1 again although it is asked later than the first note, since ticks lie on a
    // fixed grid and the cancelled burst leaves nothing behind.
    t.tones.play_tone(440, 1.0f);
    t.machine.spend(tick(3));
    t.tones.stop_tones();
    const MachineTime stopped_at = t.machine.now();
    EXPECT_FALSE(t.machine.tone_ticks_running());
    EXPECT_FALSE(t.tones.tone_timer_active());
    // Long enough for the 33-tick note to have ended by itself, so a tick process still running
    // would show up as a second off.
    t.machine.spend(tick(100));
    EXPECT_EQ(t.platform.sounds,
              (std::vector<Sound>{note_at(tick(1), 2711, 33), off_at(stopped_at)}));
}

TEST(ToneOutput, ABadFrequencyFailsAfterTheWaitAndABadDurationBeforeIt) {
    Tones t;
    t.tones.play_tone(440, 1.0f);  // 33 ticks from tick 1
    t.machine.spend(tick(2));
    const MachineTime before = t.machine.now();
    EXPECT_EQ(t.play(440, -1.0f), ErrorCode::illegal_function_call);
    // Only the cost of the call has passed, so the duration was refused before any wait.
    EXPECT_EQ(t.machine.now(), before + call_costs::tone_call_clocks);
    EXPECT_EQ(t.play(36, 1.0f), ErrorCode::illegal_function_call);
    EXPECT_EQ(t.machine.now(), tick(33));  // the sounding note's last tick
    // The refused note must not be queued, and the sounding one still gets its full 33 ticks, up
    // to tick 34.
    EXPECT_EQ(t.tones.waiting_notes(), 0);
    t.play_out();
    EXPECT_EQ(t.platform.sounds,
              (std::vector<Sound>{note_at(tick(1), 2711, 33), off_at(tick(34))}));
}

}  // namespace
}  // namespace quinzelot
