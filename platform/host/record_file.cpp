/*
 * Writes records straight to a POSIX file descriptor without a buffer of its own, so a record has
 * been handed to the system when append returns true. The first error is kept as text in m_failure
 * and stops append, while overwrite needs only an open descriptor. m_size counts whole records and
 * marks where a broken one is cut off.
 */
#include "platform/host/record_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quinzelot {

RecordFile::~RecordFile() {
    close();
}

std::optional<std::string> RecordFile::open(const std::string& path) {
    m_fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (m_fd < 0) {
        fail();
    }
    return m_failure;
}

bool RecordFile::append(std::string_view record) {
    if (m_fd < 0 || m_failure) {
        return false;
    }
    std::string_view left = record;
    while (!left.empty()) {
        const ssize_t written = ::write(m_fd, left.data(), left.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            if (written == 0) {
                // A write that returns 0 sets no errno, so a reason is supplied for fail().
                errno = ENOSPC;
            }
            // Must come before the ftruncate, which may change errno.
            fail();
            // The part of the record that did go in is taken out again; a device or a pipe
            // cannot be cut, and what it took is gone anyway.
            [[maybe_unused]] const int ignored = ::ftruncate(m_fd, static_cast<off_t>(m_size));
            return false;
        }
        left.remove_prefix(static_cast<std::size_t>(written));
    }
    m_size += record.size();
    return true;
}

bool RecordFile::overwrite(std::uint64_t offset, std::string_view bytes) {
    if (m_fd < 0) {
        return false;
    }
    while (!bytes.empty()) {
        // pwrite leaves the file position alone, so later appends still go to the end.
        const ssize_t written =
            ::pwrite(m_fd, bytes.data(), bytes.size(), static_cast<off_t>(offset));
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            fail();
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
        offset += static_cast<std::uint64_t>(written);
    }
    return true;
}

std::optional<std::string> RecordFile::close() {
    if (m_fd >= 0) {
        if (::close(m_fd) != 0 && !m_failure) {
            fail();
        }
        // Dropped even when closing failed, so that a second call, such as the destructor's,
        // closes nothing twice.
        m_fd = -1;
    }
    return m_failure;
}

void RecordFile::fail() {
    // The first failure is kept, as later ones may only follow from it.
    if (!m_failure) {
        m_failure = std::strerror(errno);
    }
}

}  // namespace quinzelot
