#pragma once

#include <cstdint>

#include "services/machine.h"

namespace quinzelot {

enum class Comparison { less, equal, greater };

// One step of the random generator: state * FD43FDh + C39EC3h, modulo 2^24.
constexpr std::uint32_t next_random_state(std::uint32_t state) {
    // Unsigned arithmetic wraps modulo 2^32, which keeps the low 24 bits that matter.
    return (state * 0xFD43FDu + 0xC39EC3u) & 0xFFFFFFu;
}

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
    // The real value of a 16-bit integer, exact.
    double integer_to_real(std::int16_t value);
    // The largest whole number not greater than `value`.
    double floor_real(double value);
    // Exact comparison, no tolerance. An unordered pair (a NaN, which no expression of the game
    // produces) compares equal.
    Comparison compare_reals(double a, double b);

  private:
    Machine& m_machine;
    std::uint32_t m_random_state = 0x050000;
};

}  // namespace quinzelot
