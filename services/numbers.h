#pragma once

#include <cstdint>

#include "services/machine.h"

namespace quinzelot {

enum class Comparison { less, equal, greater };

// The random generator and the numeric steps of the game's expressions. Real expressions are
// carried in double precision, which gives the results of the PC's extended precision for every
// expression of the game; stored reals are single precision.
class Numbers {
  public:
    explicit Numbers(Machine& machine);

    // Advances the generator one step and returns its state / 2^24, in [0, 1).
    float next_random();
    // Nearest integer, ties to even; outside -32768..32767 raises "Overflow".
    std::int16_t round_to_integer(double value);
    double integer_to_real(std::int16_t value);
    double floor_real(double value);
    Comparison compare_reals(double a, double b);

  private:
    Machine& m_machine;
    std::uint32_t m_random_state = 0x050000;
};

}  // namespace quinzelot
