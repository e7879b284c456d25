// Feeds convert_line every byte string a line can hold and checks what must hold for any line:
// a known outcome, no partial value on failure, and the plain value of a plain integer line.
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "services/line_conversion.h"

namespace {

using quinzelot::LineConversion;
using Outcome = LineConversion::Outcome;

constexpr std::size_t kLongestLine = 255;

[[noreturn]] void fail(std::string_view line, const char* what) {
    std::fprintf(stderr, "convert_line: %s (line of %zu bytes)\n", what, line.size());
    std::abort();
}

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n';
}

// What a line of blanks, an optional sign, decimal digits and blanks must convert to: its
// value when it is a 16-bit integer, "Overflow" otherwise; nothing for any other line.
std::optional<LineConversion> plain_integer(std::string_view line) {
    while (!line.empty() && is_blank(line.front())) {
        line.remove_prefix(1);
    }
    while (!line.empty() && is_blank(line.back())) {
        line.remove_suffix(1);
    }
    bool negative = false;
    if (!line.empty() && (line.front() == '+' || line.front() == '-')) {
        negative = line.front() == '-';
        line.remove_prefix(1);
    }
    if (line.empty()) {
        return std::nullopt;
    }
    for (const char c : line) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
    }
    std::int64_t magnitude = 0;
    const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), magnitude);
    if (error == std::errc::result_out_of_range) {
        return LineConversion{Outcome::overflow, 0};
    }
    if (error != std::errc{} || end != line.data() + line.size()) {
        return std::nullopt;
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value < INT16_MIN || value > INT16_MAX) {
        return LineConversion{Outcome::overflow, 0};
    }
    return LineConversion{Outcome::value, static_cast<std::int16_t>(value)};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kLongestLine) {
        return -1;  // no line is this long; keep such inputs out of the corpus
    }
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    const LineConversion result = quinzelot::convert_line(line);
    switch (result.outcome) {
        case Outcome::value:
            break;
        case Outcome::redo:
        case Outcome::overflow:
        case Outcome::type_mismatch:
            if (result.value != 0) {
                fail(line, "a failed conversion left a value");
            }
            break;
        default:
            fail(line, "unknown outcome");
    }
    if (const std::optional<LineConversion> expected = plain_integer(line)) {
        if (result != *expected) {
            fail(line, "a plain integer line did not convert to its value");
        }
    }
    return 0;
}
