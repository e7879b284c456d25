#pragma once

#include <cstdint>

#include "services/machine.h"

namespace quinzelot {

// The registers loaded before a software interrupt and stored after it.
struct RegisterBlock {
    std::int16_t ax = 0;
    std::int16_t bx = 0;
    std::int16_t cx = 0;
    std::int16_t dx = 0;
    std::int16_t bp = 0;
    std::int16_t si = 0;
    std::int16_t di = 0;
    std::int16_t flags = 0;
    friend bool operator==(const RegisterBlock&, const RegisterBlock&) = default;
};

// The gate to software interrupts; interrupt 33h is the pointer service (functions 0 and 3).
class Interrupts {
  public:
    explicit Interrupts(Machine& machine);

    // Raises interrupt `number` with `in_regs` and stores the result in `out_regs` (which may be
    // the same record). A number outside 0..255 becomes -1 and nothing else happens. The flags
    // come back as loaded (masked with 0FD5h) with the always-one bit 1 set; an interrupt or
    // pointer function that is not served leaves the other registers as they were passed in.
    void call_interrupt(std::int16_t& number, const RegisterBlock& in_regs,
                        RegisterBlock& out_regs);

  private:
    // Interrupt 33h: function 0 resets the driver and reports two buttons, function 3 reports
    // the pointer state; any other function leaves the registers as they came.
    void serve_pointer(RegisterBlock& regs);

    Machine& m_machine;
};

}  // namespace quinzelot
