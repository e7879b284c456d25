/*
 * Points the standard error descriptor at /dev/null for the object's lifetime, then restores the
 * saved duplicate, flushing before each switch so that buffered text goes where it was meant to.
 */
#include "platform/sdl/quiet_stderr.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace quinzelot {

QuietStderr::QuietStderr() {
    std::fflush(stderr);
    const int null_device = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null_device < 0) {
        return;
    }
    m_saved = dup(STDERR_FILENO);
    if (m_saved >= 0) {
        dup2(null_device, STDERR_FILENO);
    }
    close(null_device);
}

QuietStderr::~QuietStderr() {
    if (m_saved >= 0) {
        std::fflush(stderr);
        dup2(m_saved, STDERR_FILENO);
        close(m_saved);
    }
}

}  // namespace quinzelot
