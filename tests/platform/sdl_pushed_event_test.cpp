#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <thread>

#include "platform/sdl/pushed_event_signal.h"
#include "platform/sdl/testing/test_hooks.h"

namespace quinzelot {
namespace {

using Clock = PushedEventSignal::Clock;
using std::chrono::milliseconds;

// Deadlines a wait must end well before when something wakes it: only a broken wake-up takes
// this long, however loaded the machine.
constexpr auto kLongDeadline = std::chrono::seconds(60);
constexpr auto kWokenWithin = std::chrono::seconds(30);
// A wait that nothing should end.
constexpr auto kShortDeadline = milliseconds(50);

// How long a wait until `deadline_in` from now took.
Clock::duration wait_for(PushedEventSignal& signal, Clock::duration deadline_in, int fd = -1) {
    const auto start = Clock::now();
    signal.wait_until(start + deadline_in, fd);
    return Clock::now() - start;
}

TEST(PushedEventSignal, AWaitEndsWhenAnotherThreadPushesOrTheConnectionCanBeRead) {
    PushedEventSignal signal;
    std::thread pusher([&signal] {
        std::this_thread::sleep_for(milliseconds(20));
        signal.notify();
    });
    EXPECT_LT(wait_for(signal, kLongDeadline), kWokenWithin);
    pusher.join();

    std::array<int, 2> connection{};
    ASSERT_EQ(pipe(connection.data()), 0);
    std::thread server([&connection] {
        std::this_thread::sleep_for(milliseconds(20));
        const char byte = 'x';
        EXPECT_EQ(write(connection[1], &byte, 1), 1);
    });
    EXPECT_LT(wait_for(signal, kLongDeadline, connection[0]), kWokenWithin);
    server.join();
    close(connection[0]);
    close(connection[1]);
}

TEST(PushedEventSignal, PushesBeforeAWaitEndItAtOnceAndOnlyThatOne) {
    PushedEventSignal signal;
    std::thread([&signal] {
        signal.notify();
        signal.notify();
    }).join();
    EXPECT_LT(wait_for(signal, kLongDeadline), kWokenWithin);
    EXPECT_GE(wait_for(signal, kShortDeadline), kShortDeadline);
}

TEST(PushedEventSignal, EventsPutIntoSdlsQueueWakeItOnlyFromAnotherThread) {
    PushedEventSignal signal;
    // The waiting thread's own events are in SDL's queue before it waits.
    sdl_testing::inject_quit();
    EXPECT_GE(wait_for(signal, kShortDeadline), kShortDeadline);
    std::thread(sdl_testing::inject_quit).join();
    EXPECT_LT(wait_for(signal, kLongDeadline), kWokenWithin);
}

}  // namespace
}  // namespace quinzelot
