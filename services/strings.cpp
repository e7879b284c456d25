#include "services/strings.h"

#include <algorithm>

namespace quinzelot {

std::strong_ordering compare_strings(std::string_view a, std::string_view b) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        // Bytes above 7Fh are code page 437 letters and sort after ASCII, whatever the
        // signedness of char on the host.
        const auto byte_a = static_cast<unsigned char>(a[i]);
        const auto byte_b = static_cast<unsigned char>(b[i]);
        if (byte_a != byte_b) {
            return byte_a <=> byte_b;
        }
    }
    return a.size() <=> b.size();
}

void assign_string(std::string& destination, std::string_view source) {
    destination.assign(source);
}

}  // namespace quinzelot
