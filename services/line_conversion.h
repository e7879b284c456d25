#pragma once

#include <cstdint>
#include <string_view>

namespace quinzelot {

// What the conversion of an input line to a 16-bit integer found.
struct LineConversion {
    enum class Outcome { value, redo, overflow, type_mismatch };
    Outcome outcome = Outcome::redo;
    std::int16_t value = 0;
    friend bool operator==(const LineConversion&, const LineConversion&) = default;
};

// Converts a typed line (up to 255 bytes) to a 16-bit integer.
LineConversion convert_line(std::string_view line);

}  // namespace quinzelot
