#pragma once

#include <compare>
#include <string>
#include <string_view>

namespace quinzelot {

// Byte-by-byte comparison as unsigned values; the shorter string is the lesser.
std::strong_ordering compare_strings(std::string_view a, std::string_view b);

// The destination gets a copy of the source's bytes.
void assign_string(std::string& destination, std::string_view source);

}  // namespace quinzelot
