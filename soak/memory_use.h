#pragma once

#include <cstdint>

namespace quinzelot {

// Bytes the program holds on the heap now: the sanitizer allocator's count in a build with
// AddressSanitizer (which replaces the C library's allocator), else the C library's own.
std::uint64_t heap_bytes_in_use();

// The process's resident set now and at its peak, in bytes; 0 where the system does not say.
struct ResidentSet {
    std::uint64_t now_bytes = 0;
    std::uint64_t peak_bytes = 0;
};
ResidentSet resident_set();

}  // namespace quinzelot
