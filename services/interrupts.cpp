#include "services/interrupts.h"

#include "services/call_costs.h"

namespace quinzelot {

namespace {

constexpr std::int16_t kPointerInterrupt = 0x33;
constexpr std::uint16_t kPointerReset = 0;
constexpr std::uint16_t kPointerButtonsAndPosition = 3;
// A two-button device: what function 0 reports must never read as the left button state 1.
constexpr std::int16_t kPointerButtonCount = 2;
constexpr std::int16_t kPointerInstalled = -1;  // FFFFh

// Only carry, parity, auxiliary carry, zero, sign, trap, interrupt-enable, direction and
// overflow can be loaded; the reserved bits are cleared.
constexpr std::uint16_t kLoadableFlags = 0x0FD5;
// Bit 1 of the flags register always reads as one, so the flags word an interrupt leaves
// behind has it set even when the caller passed 0.
constexpr std::uint16_t kAlwaysOneFlag = 0x0002;

std::int16_t as_register(std::uint16_t bits) {
    return static_cast<std::int16_t>(bits);
}

}  // namespace

Interrupts::Interrupts(Machine& machine) : m_machine(machine) {}

void Interrupts::call_interrupt(std::int16_t& number, const RegisterBlock& in_regs,
                                RegisterBlock& out_regs) {
    m_machine.spend(call_costs::pointer_call_clocks);
    // A private copy, so that `in_regs` and `out_regs` may be one record.
    RegisterBlock regs = in_regs;
    if (number < 0 || number > 255) {
        number = -1;
        return;
    }
    // Every interrupt here returns with the flags it was raised with.
    regs.flags = as_register(static_cast<std::uint16_t>(
        (static_cast<std::uint16_t>(regs.flags) & kLoadableFlags) | kAlwaysOneFlag));
    if (number == kPointerInterrupt) {
        serve_pointer(regs);
    }
    out_regs = regs;
}

void Interrupts::serve_pointer(RegisterBlock& regs) {
    switch (static_cast<std::uint16_t>(regs.ax)) {
        case kPointerReset:
            m_machine.reset_mouse();
            regs.ax = kPointerInstalled;
            regs.bx = kPointerButtonCount;
            break;
        case kPointerButtonsAndPosition: {
            const MouseState mouse = m_machine.read_mouse();
            regs.bx = as_register(mouse.buttons);
            regs.cx = mouse.x;
            regs.dx = mouse.y;
            break;
        }
        default:
            break;
    }
}

}  // namespace quinzelot
