/*
 * Turns a list of times in milliseconds into summary figures, and words those figures and the
 * machine's load as single lines of text.
 */
#include "bench/x11/latency_figures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <numeric>
#include <thread>

namespace quinzelot::x11_bench {

namespace {

// Needs `sorted` ascending and not empty, since clamp requires its upper bound to be at least 1.
// The result is a measured sample, never an interpolation: with 10 samples, percent 95 gives rank
// ceil(9.5) = 10, so index 9.
double nearest_rank(const std::vector<double>& sorted, double percent) {
    const auto rank =
        static_cast<std::size_t>(std::ceil(percent / 100.0 * static_cast<double>(sorted.size())));
    return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
}

}  // namespace

Spread spread_of(std::vector<double> times_ms) {
    Spread spread;
    spread.count = times_ms.size();
    if (times_ms.empty()) {
        return spread;
    }
    // Sorts the by-value parameter; min, max and the percentiles below rely on this order.
    std::ranges::sort(times_ms);
    spread.mean = std::accumulate(times_ms.begin(), times_ms.end(), 0.0) /
                  static_cast<double>(times_ms.size());
    spread.min = times_ms.front();
    spread.p50 = nearest_rank(times_ms, 50);
    spread.p95 = nearest_rank(times_ms, 95);
    spread.p99 = nearest_rank(times_ms, 99);
    spread.max = times_ms.back();
    return spread;
}

std::string describe(const Spread& spread) {
    char line[160];
    std::snprintf(
        line, sizeof line, "mean %.1f ms, p50 %.1f, p95 %.1f, p99 %.1f, max %.1f, min %.1f (%zu)",
        spread.mean, spread.p50, spread.p95, spread.p99, spread.max, spread.min, spread.count);
    return line;
}

std::string load_average_line() {
    // If this cannot be read, the three averages stay empty and the line is still returned.
    std::ifstream file("/proc/loadavg");
    std::string one;
    std::string five;
    std::string fifteen;
    file >> one >> five >> fifteen;
    return "load average " + one + " " + five + " " + fifteen + " on " +
           std::to_string(std::thread::hardware_concurrency()) + " cores";
}

}  // namespace quinzelot::x11_bench
