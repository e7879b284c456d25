/*
 * Reads the process's memory use afresh on each call, taking heap bytes from the allocator the
 * build uses and resident set figures from the kernel's status text.
 */
#include "soak/memory_use.h"

#include <malloc.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUINZELOT_HEAP_OF_ASAN 1
#endif
#elif defined(__SANITIZE_ADDRESS__)
#define QUINZELOT_HEAP_OF_ASAN 1
#endif

#ifdef QUINZELOT_HEAP_OF_ASAN
#include <sanitizer/allocator_interface.h>
#endif

namespace quinzelot {

std::uint64_t heap_bytes_in_use() {
#ifdef QUINZELOT_HEAP_OF_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    // Large blocks that malloc maps directly are counted only in hblkhd, so the arena figure alone
    // would miss them.
    return info.uordblks + info.hblkhd;
#endif
}

namespace {

// The kibibytes of a /proc/self/status line "KEY:   N kB" in bytes, if the line has that key.
bool read_kibibytes(const std::string& line, std::string_view key, std::uint64_t& bytes) {
    if (!line.starts_with(key)) {
        return false;
    }
    // strtoull skips the padding and stops at the unit: "VmRSS:  2048 kB" gives 2048 * 1024 =
    // 2097152.
    bytes = std::strtoull(line.c_str() + key.size(), nullptr, 10) * 1024;
    return true;
}

}  // namespace

ResidentSet resident_set() {
    // If the file cannot be opened, the loop never runs and both zeros stand.
    ResidentSet set;
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (!read_kibibytes(line, "VmRSS:", set.now_bytes)) {
            read_kibibytes(line, "VmHWM:", set.peak_bytes);
        }
    }
    return set;
}

}  // namespace quinzelot
