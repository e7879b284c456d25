#include "services/numbers.h"

#include <cmath>

#include "services/call_costs.h"
#include "services/run_time_error.h"

namespace quinzelot {

Numbers::Numbers(Machine& machine) : m_machine(machine) {}

float Numbers::next_random() {
    m_machine.spend(call_costs::number_step_clocks);
    m_random_state = next_random_state(m_random_state);
    // A 24-bit state fits the single-precision significand, so the quotient is exact.
    return static_cast<float>(m_random_state) / 16777216.0f;
}

std::int16_t Numbers::round_to_integer(double value) {
    m_machine.spend(call_costs::number_step_clocks);
    // Everything that cannot round into -32768..32767, NaN and the infinities included, is
    // refused before any conversion to an integer type, where it would be undefined.
    if (!(value > -32769.0 && value < 32768.0)) {
        throw RunTimeError{ErrorCode::overflow};
    }
    const double below = std::floor(value);
    // Exact: a double minus its floor is always representable.
    const double fraction = value - below;
    auto rounded = static_cast<std::int32_t>(below);
    if (fraction > 0.5 || (fraction == 0.5 && rounded % 2 != 0)) {
        ++rounded;
    }
    if (rounded < -32768 || rounded > 32767) {
        throw RunTimeError{ErrorCode::overflow};
    }
    return static_cast<std::int16_t>(rounded);
}

double Numbers::integer_to_real(std::int16_t value) {
    m_machine.spend(call_costs::number_step_clocks);
    return static_cast<double>(value);
}

double Numbers::floor_real(double value) {
    m_machine.spend(call_costs::number_step_clocks);
    return std::floor(value);
}

Comparison Numbers::compare_reals(double a, double b) {
    m_machine.spend(call_costs::number_step_clocks);
    if (a < b) {
        return Comparison::less;
    }
    if (a > b) {
        return Comparison::greater;
    }
    return Comparison::equal;
}

}  // namespace quinzelot
