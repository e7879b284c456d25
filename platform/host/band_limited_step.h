#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace quinzelot {

// A unit step from 0 to 1 as a sampled signal with nothing above about 20 kHz at 48 kHz: the
// integral of a Kaiser-windowed sinc, tabulated at fine sub-sample phases. Built from these,
// a square wave has no aliases, whatever its pitch and wherever its edges fall.
class BandLimitedStep {
  public:
    // Samples on each side of the step that it shapes; beyond them it is 0 before, 1 after.
    static constexpr int kHalfWidth = 32;
    static constexpr int kWidth = 2 * kHalfWidth;
    using Taps = std::array<double, kWidth>;

    // The one table, built on first use.
    static const BandLimitedStep& table();

    // The step's values at samples w - kHalfWidth + 1 .. w + kHalfWidth for a step at
    // position w + numerator / denominator (0 <= numerator < denominator), interpolated
    // between the two nearest tabulated phases.
    void shape(std::uint64_t numerator, std::uint64_t denominator, Taps& taps) const;

  private:
    static constexpr int kPhases = 256;
    BandLimitedStep();

    // kPhases + 1 rows of kWidth values: row q is the step at phase q / kPhases.
    std::vector<float> m_rows;
};

}  // namespace quinzelot
