/*
 * Tests how queued mouse changes reach a game that polls at its own pace. The fake platform holds
 * timed events, Machine::spend advances the clock and takes them in, and read_mouse reports the
 * state. A button change is kept until a read has seen the one before it, so a click shorter than
 * the gap between two reads is not lost. This holding needs a first pointer call, lapses when the
 * game stops reading, and is limited in number.
 */
#include "services/pointer_input.h"

#include <gtest/gtest.h>

#include <vector>

#include "services/machine.h"
#include "support/fake_platform.h"

namespace quinzelot {
namespace {

using testing::FakePlatform;

constexpr MachineTime kCallClocks = 48;
constexpr MachineTime kSecond = kTimerHz;

// A game that calls the pointer service's report after `calls_between` other service calls,
// as the play loop does (its clock readings, or a whole shot).
struct PointerReader {
    // Has to stay above machine, which is constructed from it.
    FakePlatform platform;
    Machine machine{platform};

    explicit PointerReader(MachineTime first_read_at = 0) {
        machine.spend(first_read_at);
        // Stands for the game's first pointer call; without one, changes are not held.
        machine.reset_mouse();
    }
    MouseState next_read(int calls_between) {
        for (int call = 0; call < calls_between; ++call) {
            machine.spend(kCallClocks);
        }
        // The read itself costs one call, so time passes and events can arrive even with
        // calls_between at 0.
        machine.spend(kCallClocks);
        return machine.read_mouse();
    }
    std::vector<std::uint16_t> buttons_of_reads(int reads, int calls_between) {
        std::vector<std::uint16_t> buttons;
        for (int read = 0; read < reads; ++read) {
            buttons.push_back(next_read(calls_between).buttons);
        }
        return buttons;
    }
    void click_at(MachineTime at, std::int16_t x = 100) {
        // Press and release carry the same time, so no read can fall between them by the clock
        // alone.
        platform.queue(at, MouseState{x, 199, 1});
        platform.queue(at, MouseState{x, 199, 0});
    }
};

TEST(PointerInput, EveryPressOfClicksThatCameAtOnceIsReadHoweverFarApartTheReadsAre) {
    for (const int calls_between : {0, 1, 3, 200, 7000}) {
        PointerReader reader;
        reader.click_at(1);
        reader.click_at(1);
        // Two clicks make four changes, one for each of the first four reads; the fifth shows that
        // the state then stays released.
        EXPECT_EQ(reader.buttons_of_reads(5, calls_between),
                  (std::vector<std::uint16_t>{1, 0, 1, 0, 0}))
            << calls_between << " calls between the reads";
    }
}

TEST(PointerInput, AChangeOfTheButtonsIsAStepOfItsOwn) {
    PointerReader reader;
    std::vector<MachineTime> keys_at;
    reader.machine.add_key_listener(
        [&](const KeyEvent&) { keys_at.push_back(reader.machine.now()); });
    reader.platform.queue(1, MouseState{5, 5, 1});
    reader.platform.queue(1, KeyEvent{.char_code = 'a'});
    reader.machine.spend(kCallClocks);
    EXPECT_EQ(reader.machine.mouse().buttons, 1);
    EXPECT_TRUE(keys_at.empty());
    // The key was due at time 1 together with the press, but it waits for the second step and is
    // heard at 2 * 48 = 96.
    reader.machine.spend(kCallClocks);
    EXPECT_EQ(keys_at, (std::vector<MachineTime>{2 * kCallClocks}));
}

TEST(PointerInput, ThePressIsReadWhereItWasMadeAndTheReleaseTakesTheNewestPosition) {
    PointerReader reader;
    reader.platform.queue(1, MouseState{10, 199, 1});
    reader.platform.queue(1, MouseState{20, 199, 0});
    reader.platform.queue(1, MouseState{30, 199, 0});
    EXPECT_EQ(reader.next_read(2), (MouseState{10, 199, 1}));
    // The release at 20 and the move to 30 have the same buttons, so they merge into one state
    // with the later position. The press at 10 differs in its buttons and keeps its own.
    EXPECT_EQ(reader.next_read(0), (MouseState{30, 199, 0}));
}

TEST(PointerInput, WhereTheGameDoesNotReadTheButtonsAClickIsNotHeldForLater) {
    // The last read was two seconds before the click, as on a result screen.
    PointerReader reader;
    reader.machine.spend(2 * kSecond);
    reader.click_at(2 * kSecond + 1);
    reader.machine.spend(kCallClocks);
    reader.machine.spend(kSecond);
    // The pointer was last used at time 0, so by now holding has lapsed and the release replaced
    // the press without a read.
    EXPECT_EQ(reader.next_read(0).buttons, 0);
}

TEST(PointerInput, BeforeTheGamesFirstPointerCallNothingIsHeld) {
    FakePlatform platform;
    Machine machine(platform);
    platform.queue(1, MouseState{5, 5, 1});
    platform.queue(1, MouseState{5, 5, 0});
    // Two steps, because each of the two button changes takes one.
    machine.spend(kCallClocks);
    machine.spend(kCallClocks);
    EXPECT_EQ(machine.read_mouse().buttons, 0);
}

TEST(PointerInput, TheDriversResetDropsWhatIsHeldAndKeepsAButtonStillDown) {
    PointerReader reader;
    reader.click_at(1);
    reader.platform.queue(1, MouseState{7, 7, 1});
    // The press in one step; the release and the next press, held, in the next.
    reader.machine.spend(kCallClocks);
    reader.machine.spend(kCallClocks);
    reader.machine.reset_mouse();
    // The reset leaves the newest state, button down. Had the release stayed held, the second read
    // would give 0.
    EXPECT_EQ(reader.buttons_of_reads(2, 1), (std::vector<std::uint16_t>{1, 1}));
}

TEST(PointerInput, AFloodOfClicksHoldsOnlySoManyAndEndsOnTheNewestState) {
    PointerReader reader;
    constexpr int kClicks = 100;
    for (int click = 0; click < kClicks; ++click) {
        reader.click_at(1, static_cast<std::int16_t>(click));
    }
    int presses_read = 0;
    MouseState last;
    // 200 reads are enough for the 200 changes of 100 clicks, so a count below 100 comes from the
    // limit and not from stopping early.
    for (int read = 0; read < 2 * kClicks; ++read) {
        last = reader.next_read(1);
        presses_read += last.buttons == 1 ? 1 : 0;
    }
    // A click takes two changes, hence half the limit as the least number of presses.
    EXPECT_GE(presses_read, static_cast<int>(PointerInput::kMostHeldChanges / 2));
    EXPECT_LT(presses_read, kClicks);
    EXPECT_EQ(last, (MouseState{kClicks - 1, 199, 0}));
}

}  // namespace
}  // namespace quinzelot
