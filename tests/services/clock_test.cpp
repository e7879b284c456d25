/*
 * Checks how a Clock turns machine time into time of day and how its pauses end, on a fake
 * platform where time moves only as the test spends it or queues input. The conversion tests
 * compare exact values for a start time plus a number of clock ticks. The pause tests need the
 * keyboard hook installed before sleep_seconds is called, then compare machine.now() with the
 * exact tick or key press that should have ended the wait.
 */
#include "services/clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "services/call_costs.h"
#include "support/fake_platform.h"

namespace quinzelot {
namespace {

using testing::FakePlatform;

// Plain arithmetic without range checks: 12:34:56.78 becomes ((12 * 60 + 34) * 60 + 56) * 100 + 78
// = 4529678, and the last value of a day is 8639999.
constexpr std::uint32_t hundredths(std::uint32_t h, std::uint32_t m, std::uint32_t s,
                                   std::uint32_t c) {
    return ((h * 60 + m) * 60 + s) * 100 + c;
}

KeyEvent press(std::uint8_t make_code, std::uint8_t char_code, bool stores_entry = true) {
    return KeyEvent{.pressed = true,
                    .make_code = make_code,
                    .stores_entry = stores_entry,
                    .char_code = char_code,
                    .scan_code = make_code};
}

KeyEvent release(std::uint8_t make_code) {
    return KeyEvent{.pressed = false, .make_code = make_code};
}

const KeyEvent kKeyA = press(0x1E, 'a');
const KeyEvent kLeftShift = press(0x2A, 0, false);

// Serves both as a length of time and, because a new machine starts at 0, as the moment at which
// that tick falls.
constexpr MachineTime ticks(MachineTime count) {
    return count * kClockTickClocks;
}

TEST(SecondsSinceMidnight, TimesOfDayBecomeSinglePrecisionSeconds) {
    struct Case {
        std::uint32_t time_of_day;
        float seconds;
    };
    // Each expected value is the nearest single. Near 45296 singles lie 1/256 apart, so .78
    // becomes 200/256 = .78125; just below midnight they lie 1/128 apart, so .99 becomes 127/128 =
    // .9921875.
    const std::vector<Case> cases = {
        {hundredths(12, 34, 56, 78), 45296.78125f},
        {hundredths(9, 5, 3, 11), 32703.109375f},
        {hundredths(18, 12, 16, 0), 65536.0f},
        {hundredths(23, 59, 59, 99), 86399.9921875f},
        {hundredths(0, 0, 0, 0), 0.0f},
    };
    for (const Case& c : cases) {
        // A fresh machine for each case, since a reading itself costs machine time and would shift
        // the next one.
        FakePlatform platform;
        Machine machine(platform);
        Clock clock(machine, c.time_of_day);
        EXPECT_EQ(clock.seconds_since_midnight(), c.seconds) << c.time_of_day;
    }
}

TEST(SecondsSinceMidnight, EveryHundredthOfTheDayIsRoundedOnceToNearest) {
    // Checked against the exact quotient: 100 * f is exact in double for any single f, so the
    // distances to the neighbours compare exactly.
    for (std::uint32_t t = 0; t < kHundredthsPerDay; ++t) {
        const float f = seconds_from_hundredths(t);
        const double exact_distance = std::fabs(100.0 * static_cast<double>(f) - t);
        // The target -1 lets the step go below zero, so t = 0 also has a lower neighbour to
        // compare with.
        const float below = std::nextafter(f, -1.0f);
        const float above = std::nextafter(f, 1e9f);
        // Strictly less on both sides rules out ties as well as a result that is one step off.
        // ASSERT ends the test at the first bad value instead of reporting millions.
        ASSERT_LT(exact_distance, std::fabs(100.0 * static_cast<double>(below) - t)) << t;
        ASSERT_LT(exact_distance, std::fabs(100.0 * static_cast<double>(above) - t)) << t;
    }
}

TEST(TimeOfDay, AdvancesOncePerClockTickAndWrapsAtMidnight) {
    struct Case {
        std::uint32_t start;
        std::uint64_t clock_ticks;
        std::uint32_t expected;
    };
    // Fractions are cut off, not rounded: 182 ticks are 999.66 hundredths and give 999. One tick
    // after 23:59:59.99 is 8639999 + 5.49, which passes 8640000 and leaves 4.
    const std::vector<Case> cases = {
        {0, 0, 0},
        {0, 1, 5},  // 5.49 hundredths per tick
        {0, 2, 10},
        {0, 182, 999},  // 999.66
        {0, 1573040, 8639999},
        {0, 1573041, 5},  // a day is 1573040.4 ticks
        {hundredths(23, 59, 59, 99), 1, 4},
        {hundredths(12, 0, 0, 0), 36, hundredths(12, 0, 1, 97)},
        // Far beyond any run, where a plain tick * 6553600 product would overflow.
        {0, std::uint64_t{1} << 48, 4966427},
        {123, std::uint64_t{1} << 58, 5301537},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(time_of_day_hundredths(c.start, c.clock_ticks), c.expected)
            << c.start << " + " << c.clock_ticks << " ticks";
    }
}

TEST(SecondsSinceMidnight, ReadingMovesOnlyOnClockTicksAndFallsBackAfterMidnight) {
    FakePlatform platform;
    Machine machine(platform);
    Clock clock(machine, hundredths(23, 59, 59, 99));
    EXPECT_EQ(clock.seconds_since_midnight(), 86399.9921875f);
    // Spends just enough that the following reading, with its own cost added, ends one clock
    // before the first tick. The reading after that starts there and must already show the new
    // tick, so the cost has to be charged before the time is taken.
    machine.spend(ticks(1) - machine.now() - call_costs::clock_reading_clocks - 1);
    EXPECT_EQ(clock.seconds_since_midnight(), 86399.9921875f);
    EXPECT_EQ(machine.now(), ticks(1) - 1);
    EXPECT_EQ(clock.seconds_since_midnight(), 0.04f);
}

// The members are built in the order they are declared, each on the one before it, and the hook
// goes in once all three exist. The clock starts at midnight and the machine at 0.
class SleepTest : public ::testing::Test {
  protected:
    SleepTest() { clock.install_keyboard_hook(); }

    FakePlatform platform;
    Machine machine{platform};
    Clock clock{machine, 0};
};

TEST_F(SleepTest, CountedPausesEndOnTheirClockTick) {
    // Keeps the run going with no input queued; otherwise it would end with HostStop, as the last
    // test here expects.
    platform.wait_forever();
    // The counts are seconds * 18.2 rounded to nearest: 2 s give 36.4 and so 36 ticks, 3 s give
    // 54.6 and so 55. 131071 is the longest pause that is still counted.
    const std::vector<std::pair<std::int32_t, MachineTime>> cases = {
        {1, 18}, {2, 36}, {3, 55}, {4, 73}, {5, 91}, {10, 182}, {60, 1092}, {131071, 2385492},
    };
    for (const auto& [seconds, expected_ticks] : cases) {
        const MachineTime start = machine.now();
        clock.sleep_seconds(seconds);
        EXPECT_EQ(machine.now(), start + ticks(expected_ticks)) << seconds << " s";
    }
}

TEST_F(SleepTest, TwoSecondsEndOnThe36thTickAfterTheCall) {
    platform.wait_forever();
    machine.spend(ticks(3) + 1000);
    const MachineTime called = machine.now();
    clock.sleep_seconds(2);
    // The call comes 1000 clocks into a tick, and the rest of that tick counts as the first of the
    // 36, so the pause ends on tick 3 + 36 = 39. The wait therefore lies between 35 and 36 full
    // ticks.
    EXPECT_EQ(machine.now(), ticks(39));
    const double waited_s = static_cast<double>(machine.now() - called) / kTimerHz;
    EXPECT_GE(waited_s, 1.922);
    EXPECT_LE(waited_s, 1.977);
}

TEST_F(SleepTest, AnyKeyPressEndsThePauseAndAReleaseDoesNot) {
    struct Case {
        const char* name;
        KeyEvent event;
        bool ends;
    };
    const std::vector<Case> cases = {
        {"A", kKeyA, true},
        {"Shift alone", kLeftShift, true},
        {"Ctrl alone", press(0x1D, 0, false), true},
        {"Alt alone", press(0x38, 0, false), true},
        {"Ctrl+Break", press(0x46, 0), true},
        {"release of A", release(0x1E), false},
    };
    for (const Case& c : cases) {
        FakePlatform local_platform;
        local_platform.wait_forever();
        Machine local_machine(local_platform);
        Clock local_clock(local_machine, 0);
        local_clock.install_keyboard_hook();
        // Seven clocks past a tick, to show that a press ends the pause at once and not on the
        // next tick.
        local_platform.queue(ticks(10) + 7, c.event);
        local_clock.sleep_seconds(2);
        EXPECT_EQ(local_machine.now(), c.ends ? ticks(10) + 7 : ticks(36)) << c.name;
    }
}

TEST_F(SleepTest, TheKeyGoesOnToTheOtherListeners) {
    std::vector<KeyEvent> seen;
    machine.add_key_listener([&](const KeyEvent& event) { seen.push_back(event); });
    platform.queue(ticks(5), kKeyA);
    clock.sleep_seconds(2);
    EXPECT_EQ(seen, std::vector<KeyEvent>{kKeyA});
}

TEST_F(SleepTest, AKeyTypedBeforeTheCallDoesNotShortenThePause) {
    platform.wait_forever();
    platform.queue(100, kKeyA);
    // Time passes the key's moment before the pause begins, so the press is already delivered when
    // the countdown starts.
    machine.spend(200);
    clock.sleep_seconds(1);
    EXPECT_EQ(machine.now(), ticks(18));
}

TEST_F(SleepTest, ZeroHugeAndNegativeWaitForAKeyAlone) {
    const MachineTime ten_minutes = 600 * kTimerHz;
    // The lowest value is written as a difference because 2147483648 does not fit an int. Each
    // round starts where the previous key ended the pause.
    for (const std::int32_t seconds : {0, 131072, -1, -2147483647 - 1}) {
        const MachineTime key_at = machine.now() + ten_minutes;
        platform.queue(key_at, kKeyA);
        clock.sleep_seconds(seconds);
        EXPECT_EQ(machine.now(), key_at) << seconds;
    }
}

TEST_F(SleepTest, APauseEndedByAKeyLeavesNoCountdownBehind) {
    platform.queue(ticks(5), kKeyA);
    clock.sleep_seconds(2);
    // Had the countdown stayed armed, it would end this unlimited pause on tick 36.
    platform.queue(ticks(100), kKeyA);
    clock.sleep_seconds(0);
    EXPECT_EQ(machine.now(), ticks(100));
}

TEST_F(SleepTest, RemovedHooksNeitherCountNorListen) {
    // wait_forever is left out on purpose: the second pause can end only by the platform running
    // out of input.
    platform.queue(ticks(2), kKeyA);
    clock.sleep_seconds(1);  // installs the tick hook
    clock.remove_hooks();
    platform.queue(ticks(50), kKeyA);
    // Neither the 18th tick nor the key ends this pause; the run ends once no input is left.
    EXPECT_THROW(clock.sleep_seconds(1), HostStop);
    // The first pause ended on tick 2, so a surviving countdown would have stopped the second on
    // tick 20. Reaching tick 50 shows that it did not.
    EXPECT_GE(machine.now(), ticks(50));
}

}  // namespace
}  // namespace quinzelot
