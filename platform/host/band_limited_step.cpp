#include "platform/host/band_limited_step.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quinzelot {
namespace {

// Cut-off as a fraction of the sample rate (19.5 kHz at 48 kHz): with this window the stop
// band begins near 22 kHz, so every harmonic that would fold back below 20 kHz is removed.
constexpr double kCutoff = 19500.0 / 48000.0;
// Kaiser window shape: about 90 dB of stop-band attenuation.
constexpr double kKaiserBeta = 9.0;

double bessel_i0(double x) {
    double sum = 1.0;
    double term = 1.0;
    for (int k = 1; term > 1e-17 * sum; ++k) {
        const double half = x / (2.0 * k);
        term *= half * half;
        sum += term;
    }
    return sum;
}

// The windowed sinc impulse at `x` samples from its centre, |x| <= half_width.
double impulse(double x, double half_width) {
    const double u = 2.0 * kCutoff * x;
    const double sinc = u == 0.0 ? 1.0 : std::sin(std::numbers::pi * u) / (std::numbers::pi * u);
    const double r = x / half_width;
    const double window =
        bessel_i0(kKaiserBeta * std::sqrt(std::max(0.0, 1.0 - r * r))) / bessel_i0(kKaiserBeta);
    return 2.0 * kCutoff * sinc * window;
}

}  // namespace

const BandLimitedStep& BandLimitedStep::table() {
    static const BandLimitedStep instance;
    return instance;
}

BandLimitedStep::BandLimitedStep() : m_rows(static_cast<std::size_t>((kPhases + 1) * kWidth)) {
    // The step is the running integral of the impulse, taken at kPhases points per sample and
    // scaled so that it ends at exactly 1.
    const int points = kWidth * kPhases;
    std::vector<double> integral(static_cast<std::size_t>(points + 1), 0.0);
    for (int m = 1; m <= points; ++m) {
        const double x = -kHalfWidth + (m - 0.5) / kPhases;
        integral[static_cast<std::size_t>(m)] =
            integral[static_cast<std::size_t>(m - 1)] + impulse(x, kHalfWidth) / kPhases;
    }
    const double total = integral.back();
    for (int q = 0; q <= kPhases; ++q) {
        for (int i = 0; i < kWidth; ++i) {
            // Tap i sits at i - kHalfWidth + 1 - q / kPhases samples from the step.
            const int m = (i + 1) * kPhases - q;
            m_rows[static_cast<std::size_t>(q * kWidth + i)] =
                static_cast<float>(integral[static_cast<std::size_t>(m)] / total);
        }
    }
}

void BandLimitedStep::shape(std::uint64_t numerator, std::uint64_t denominator, Taps& taps) const {
    const std::uint64_t scaled = numerator * kPhases;
    const auto row = static_cast<std::size_t>(scaled / denominator);
    const double weight =
        static_cast<double>(scaled % denominator) / static_cast<double>(denominator);
    const float* lower = &m_rows[row * kWidth];
    const float* upper = lower + kWidth;
    for (std::size_t i = 0; i < kWidth; ++i) {
        taps[i] = static_cast<double>(lower[i]) +
                  weight * (static_cast<double>(upper[i]) - static_cast<double>(lower[i]));
    }
}

}  // namespace quinzelot
