/*
 * Chooses a cache folder for Xlib's Compose table from the environment, the user and the disk,
 * then creates it and exports its path to this process.
 */
#include "platform/sdl/compose_cache.h"

#include <unistd.h>

#include <cstdlib>
#include <system_error>

namespace quinzelot {

std::optional<std::filesystem::path> compose_cache_folder(const EnvironmentLookup& environment,
                                                          bool for_root) {
    if (for_root) {
        return std::nullopt;
    }
    const std::optional<std::string> chosen = environment("XCOMPOSECACHE");
    if (chosen && !chosen->empty()) {
        return std::nullopt;
    }
    if (const std::optional<std::string> home = environment("HOME")) {
        std::error_code error;
        // With the error code, a missing or unreadable folder gives false instead of throwing, and
        // the program's own folder is used.
        if (std::filesystem::is_directory(std::filesystem::path(*home) / ".compose-cache", error)) {
            return std::nullopt;
        }
    }
    return program_cache_file("compose", environment);
}

void keep_compose_cache() {
    const std::optional<std::filesystem::path> folder =
        compose_cache_folder(process_environment, geteuid() == 0);
    if (!folder) {
        return;
    }
    std::error_code error;
    // The result is ignored because it is false for a folder that already exists, as on a second
    // run.
    std::filesystem::create_directories(*folder, error);
    if (!error && std::filesystem::is_directory(*folder, error)) {
        setenv("XCOMPOSECACHE", folder->c_str(), 0);
    }
}

}  // namespace quinzelot
