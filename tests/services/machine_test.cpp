/*
 * Moves a simulated clock forward by spending time or by waiting, and records when listeners are
 * called. Ticks fall on fixed multiples of absolute machine time, and queued platform input is
 * delivered when the clock reaches it. A wait that can no longer be satisfied throws.
 */
#include "services/machine.h"

#include <gtest/gtest.h>

#include "support/fake_platform.h"

namespace quinzelot {
namespace {

using testing::FakePlatform;

TEST(Machine, ClockTicksFallOnMultiplesOf65536AndToneTicksOnMultiplesOf2048) {
    FakePlatform platform;
    Machine machine(platform);
    std::vector<MachineTime> clock_ticks;
    std::vector<MachineTime> tone_ticks;
    machine.add_clock_tick_listener([&] { clock_ticks.push_back(machine.now()); });
    // Starting the tone ticks at 100 shows that they keep to the grid: the first comes at 2048,
    // not at 2148.
    machine.spend(100);
    machine.start_tone_ticks([&] {
        tone_ticks.push_back(machine.now());
        if (tone_ticks.size() == 3) {
            // The listener stops its own ticks while one is being delivered, and no fourth may
            // follow.
            machine.stop_tone_ticks();
        }
    });
    machine.spend(2 * kClockTickClocks);
    EXPECT_EQ(clock_ticks, (std::vector<MachineTime>{65536, 131072}));
    EXPECT_EQ(tone_ticks, (std::vector<MachineTime>{2048, 4096, 6144}));
    EXPECT_EQ(machine.now(), 100 + 2 * kClockTickClocks);
}

TEST(Machine, ToneTickComesBeforeTheClockTickAtTheSameTime) {
    FakePlatform platform;
    Machine machine(platform);
    std::vector<char> order;
    machine.add_clock_tick_listener([&] { order.push_back('c'); });
    // Stops one clock short of 65536, which is also 32 * 2048, so the last clock makes both ticks
    // due together.
    machine.spend(kClockTickClocks - 1);
    machine.start_tone_ticks([&] { order.push_back('t'); });
    machine.spend(1);
    EXPECT_EQ(order, (std::vector<char>{'t', 'c'}));
}

TEST(Machine, WaitJumpsToTheInputAndTakesOneKeyPerStep) {
    FakePlatform platform;
    Machine machine(platform);
    std::vector<std::pair<MachineTime, std::uint8_t>> seen;
    machine.add_key_listener(
        [&](const KeyEvent& key) { seen.emplace_back(machine.now(), key.char_code); });
    platform.queue(5000, MouseState{10, 20, 1});
    platform.queue(5000, KeyEvent{.char_code = 'a'});
    platform.queue(5000, KeyEvent{.char_code = 'b'});
    // The condition is tested between the two keys, yet both are seen at 5000, so taking the
    // second costs no time.
    machine.wait_until([&] { return seen.size() == 2; });
    EXPECT_EQ(seen, (std::vector<std::pair<MachineTime, std::uint8_t>>{{5000, 'a'}, {5000, 'b'}}));
    EXPECT_EQ(machine.mouse(), (MouseState{10, 20, 1}));
}

TEST(Machine, AWaitWithNothingLeftToComeEndsTheRun) {
    FakePlatform platform;
    Machine machine(platform);
    EXPECT_THROW(machine.wait_until([] { return false; }), HostStop);
}

}  // namespace
}  // namespace quinzelot
