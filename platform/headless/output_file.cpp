/*
 * Writes a whole buffer to a file and reports the system's reason if any step fails.
 */
#include "platform/headless/output_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace quinzelot {

std::optional<std::string> write_output_file(const std::string& path, std::string_view bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return std::strerror(errno);
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Kept because fclose may change errno. Closing can fail by itself, when the last buffered
    // bytes are flushed.
    const int write_errno = errno;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        return std::strerror(written ? errno : write_errno);
    }
    return std::nullopt;
}

}  // namespace quinzelot
