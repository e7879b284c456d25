#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace quinzelot::x11_bench {

// The spread of a set of measured times, in milliseconds.
struct Spread {
    std::size_t count = 0;
    double mean = 0;
    double min = 0;
    double p50 = 0;
    double p95 = 0;
    double p99 = 0;
    double max = 0;
};

// Percentiles by nearest rank: p99 of 150 is the 149th smallest.
Spread spread_of(std::vector<double> times_ms);

// "mean 10.2 ms, p50 9.8, p95 16.1, p99 17.9, max 18.4, min 2.3 (150)".
std::string describe(const Spread& spread);

// "load average 3.10 2.95 2.80 on 15 cores", read as the figures are printed.
std::string load_average_line();

}  // namespace quinzelot::x11_bench
