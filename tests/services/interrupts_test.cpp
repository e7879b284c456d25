/*
 * Drives one interrupt call with 16-bit register records and checks three things: which registers
 * change, what comes back in flags, and what the call costs in machine time. Pointer state reaches
 * the service through the fake platform and the machine clock, so a report has to be queued and
 * time spent before the call that reads it. Some calls pass one record as both input and output,
 * which the service has to survive.
 */
#include "services/interrupts.h"

#include <gtest/gtest.h>

#include "services/call_costs.h"
#include "support/fake_platform.h"

namespace quinzelot {
namespace {

using testing::FakePlatform;

// What every served or unserved interrupt leaves in flags: the loaded bits and bit 1.
std::int16_t returned_flags(std::uint16_t passed) {
    // For example 0xFFFF comes back as 0x0FD7, while 0xF02A has no bit in common with the mask and
    // comes back as 0x0002.
    return static_cast<std::int16_t>((passed & 0x0FD5) | 0x0002);
}

class InterruptsTest : public ::testing::Test {
  protected:
    // Lets the machine take a pointer report from the platform.
    void report_pointer(MouseState state) {
        // The report is stamped with the current time and the one clock spent afterwards lets the
        // machine reach it. Without that step a following call would still see the earlier pointer
        // state.
        platform.queue(machine.now(), state);
        machine.spend(1);
    }

    FakePlatform platform;
    Machine machine{platform};
    Interrupts interrupts{machine};
    // Each register holds a different value, so a swapped or wrongly written field shows up in the
    // comparison.
    const RegisterBlock kFilled{0x1111, 0x2222, 0x3333, 0x4444, 0x5555, 0x6666, 0x7777, 0};
};

TEST_F(InterruptsTest, NumbersOutside0To255BecomeMinusOneAndTouchNothing) {
    // 0x133 is 307, whose low byte is 0x33: a service that cut the number to a byte would answer
    // it as a pointer call.
    for (const std::int16_t bad :
         {std::int16_t{256}, std::int16_t{-1}, std::int16_t{-32768}, std::int16_t{0x133}}) {
        std::int16_t number = bad;
        RegisterBlock out = kFilled;
        interrupts.call_interrupt(number, RegisterBlock{}, out);
        EXPECT_EQ(number, -1) << bad;
        EXPECT_EQ(out, kFilled) << bad;
    }
}

TEST_F(InterruptsTest, PointerResetReportsADriverWithTwoButtons) {
    report_pointer({150, 90, 1});
    std::int16_t number = 0x33;
    RegisterBlock regs;  // the game's first call: every field zero
    interrupts.call_interrupt(number, regs, regs);
    EXPECT_EQ(number, 0x33);
    EXPECT_EQ(regs.ax, -1);
    EXPECT_EQ(regs.bx, 2);
    EXPECT_EQ(regs.flags, 0x0002);
}

TEST_F(InterruptsTest, PointerStateFillsBxCxDxInTheSameRecord) {
    report_pointer({-5, 199, 5});
    std::int16_t number = 0x33;
    RegisterBlock regs = kFilled;
    regs.ax = 3;
    interrupts.call_interrupt(number, regs, regs);
    // Only bx, cx and dx take the report, ax keeps the function number 3, and the zero flags come
    // back as 2.
    EXPECT_EQ(regs, (RegisterBlock{3, 5, -5, 199, 0x5555, 0x6666, 0x7777, 0x0002}));

    report_pointer({316, 0, 1});
    RegisterBlock out;
    interrupts.call_interrupt(number, regs, out);
    EXPECT_EQ(out.bx, 1);
    EXPECT_EQ(out.cx, 316);
    EXPECT_EQ(out.dx, 0);
}

TEST_F(InterruptsTest, FlagsAreMaskedOnTheWayInAndStoredWholeOnTheWayOut) {
    for (const std::uint16_t passed :
         {std::uint16_t{0}, std::uint16_t{0xFFFF}, std::uint16_t{0x0FD5}, std::uint16_t{0xF02A}}) {
        std::int16_t number = 0x33;
        RegisterBlock in;
        in.ax = 3;
        in.flags = static_cast<std::int16_t>(passed);
        RegisterBlock out;
        interrupts.call_interrupt(number, in, out);
        EXPECT_EQ(out.flags, returned_flags(passed)) << passed;
        EXPECT_EQ(in.flags, static_cast<std::int16_t>(passed));
    }
}

TEST_F(InterruptsTest, UnservedInterruptsAndFunctionsLeaveTheRegistersAsPassed) {
    report_pointer({10, 20, 1});
    struct Case {
        std::int16_t number;
        std::int16_t ax;
    };
    // 0x0103 has 3 in its low byte but must not act as function 3, so the whole of ax selects the
    // function. The pointer report queued above would show in bx, cx and dx if it did.
    for (const Case c : {Case{0x10, 3}, Case{0x21, 0}, Case{0x33, 1}, Case{0x33, 0x0103},
                         Case{0, 3}, Case{255, 0}}) {
        std::int16_t number = c.number;
        RegisterBlock in = kFilled;
        in.ax = c.ax;
        in.flags = static_cast<std::int16_t>(0xFFFF);
        RegisterBlock out;
        interrupts.call_interrupt(number, in, out);
        RegisterBlock expected = in;
        expected.flags = returned_flags(0xFFFF);
        EXPECT_EQ(out, expected) << "interrupt " << c.number << " ax " << c.ax;
        EXPECT_EQ(number, c.number);
    }
}

TEST_F(InterruptsTest, EveryCallCostsAPointerCall) {
    std::int16_t number = 0x33;
    RegisterBlock regs;
    interrupts.call_interrupt(number, regs, regs);
    number = 300;
    interrupts.call_interrupt(number, regs, regs);
    // The second call has the invalid number 300 and is charged the same as the served one.
    EXPECT_EQ(machine.now(), 2 * call_costs::pointer_call_clocks);
}

}  // namespace
}  // namespace quinzelot
