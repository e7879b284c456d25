#include "platform/host/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace quinzelot {
namespace {

// Writes every byte to `fd`, through interruptions and short writes; false with errno set.
bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

std::optional<std::string> reason() {
    return std::string(std::strerror(errno));
}

// Writes into what already exists at `path` (a device or a pipe), without replacing it.
std::optional<std::string> write_in_place(const std::string& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        return reason();
    }
    const bool written = write_all(fd, bytes);
    const int write_errno = errno;
    if (::close(fd) != 0 || !written) {
        errno = written ? errno : write_errno;
        return reason();
    }
    return std::nullopt;
}

// The file a symbolic link at `path` leads to, so that replacing it keeps the link; `path` itself
// otherwise.
std::string followed(const std::string& path) {
    struct stat link {};
    if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) {
        return path;
    }
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr) {
        return path;
    }
    std::string target(resolved);
    std::free(resolved);
    return target;
}

// A name beside `path` that no other writer of this process or another uses.
std::string temporary_beside(const std::string& path) {
    static std::atomic<unsigned> counter{0};
    const std::size_t slash = path.rfind('/');
    const std::size_t name_at = slash == std::string::npos ? 0 : slash + 1;
    return path.substr(0, name_at) + "." + path.substr(name_at) + "." + std::to_string(::getpid()) +
           "-" + std::to_string(counter++) + ".part";
}

// Writes `bytes` into a new file beside `target`; its name in `temporary`. Returns 0 or the
// error number, with nothing left behind on failure.
int write_beside(const std::string& target, std::string_view bytes, std::string& temporary) {
    temporary = temporary_beside(target);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        return errno;
    }
    const bool written = write_all(fd, bytes);
    const int write_errno = errno;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        const int cause = written ? errno : write_errno;
        ::unlink(temporary.c_str());
        return cause;
    }
    return 0;
}

}  // namespace

std::optional<std::string> write_whole_file(const std::string& path, std::string_view bytes) {
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
        if (S_ISDIR(existing.st_mode)) {
            errno = EISDIR;
            return reason();
        }
        return write_in_place(path, bytes);
    }
    const std::string target = followed(path);
    std::string temporary;
    if (const int cause = write_beside(target, bytes, temporary); cause != 0) {
        errno = cause;
        return reason();
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        const std::optional<std::string> why = reason();
        ::unlink(temporary.c_str());
        return why;
    }
    return std::nullopt;
}

int write_new_whole_file(const std::string& path, std::string_view bytes) {
    std::string temporary;
    if (const int cause = write_beside(path, bytes, temporary); cause != 0) {
        return cause;
    }
    const int cause = ::link(temporary.c_str(), path.c_str()) == 0 ? 0 : errno;
    ::unlink(temporary.c_str());
    return cause;
}

}  // namespace quinzelot
