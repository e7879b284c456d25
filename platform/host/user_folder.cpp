/*
 * Finds the user's folders from environment variables, the XDG defaults and the desktop's
 * user-dirs.dirs file. The variables are read through a lookup passed in by the caller, so the
 * results need not depend on the process's own environment. The base folders and the cache file
 * are only worked out as paths, without a look at the disk, while user_folder gathers candidates
 * in order of preference and tests each until one is a folder.
 */
#include "platform/host/user_folder.h"

#include <cstdlib>
#include <fstream>
#include <system_error>
#include <vector>

namespace quinzelot {

namespace {

// `value` with a leading "$HOME" replaced by `home`; nullopt where it needs a home that is not
// known, or is empty.
std::optional<std::filesystem::path> expand_home(std::string_view value,
                                                 const std::optional<std::string>& home) {
    constexpr std::string_view kHome = "$HOME";
    if (value.starts_with(kHome)) {
        if (!home) {
            return std::nullopt;
        }
        // Joined as strings, because the rest usually starts with "/" and path's operator/ would
        // then drop the home: "$HOME/Music" with home "/home/user" gives "/home/user/Music".
        return std::filesystem::path(*home + std::string(value.substr(kHome.size())));
    }
    if (value.empty()) {
        return std::nullopt;
    }
    return std::filesystem::path(value);
}

// The value of `name` in a user-dirs.dirs file: a line NAME="VALUE" (lines starting with '#'
// are comments).
std::optional<std::string> value_in_user_dirs(const std::filesystem::path& file,
                                              std::string_view name) {
    // A file that cannot be opened yields no lines, so it ends in nullopt like a file without the
    // name.
    std::ifstream in(file);
    std::string line;
    const std::string start = std::string(name) + "=\"";
    while (std::getline(in, line)) {
        // `start` ends in a quote itself, so the size check keeps that opening quote from passing
        // as the closing one. For XDG_PICTURES_DIR="$HOME/Pictures" the line has 33 characters and
        // `start` 18, which leaves 33 - 18 - 1 = 14 for the value.
        if (line.starts_with(start) && line.size() > start.size() && line.back() == '"') {
            return line.substr(start.size(), line.size() - start.size() - 1);
        }
    }
    return std::nullopt;
}

bool is_folder(const std::filesystem::path& path) {
    std::error_code error;
    // The overload with an error code does not throw; a path that cannot be examined counts as no
    // folder.
    return std::filesystem::is_directory(path, error);
}

// A base folder of the XDG layout: the variable `xdg_name`, else ~/`fallback_name`.
std::optional<std::filesystem::path> xdg_base(const EnvironmentLookup& environment,
                                              std::string_view xdg_name,
                                              std::string_view fallback_name) {
    std::optional<std::filesystem::path> base = environment(xdg_name);
    // A variable set to nothing is treated like one that is not set.
    if (!base || base->empty()) {
        const std::optional<std::string> home = environment("HOME");
        if (!home) {
            return std::nullopt;
        }
        base = std::filesystem::path(*home) / fallback_name;
    }
    return base;
}

}  // namespace

std::optional<std::string> process_environment(std::string_view name) {
    // A string_view need not end in a NUL, which getenv requires, hence the copy.
    const char* value = std::getenv(std::string(name).c_str());
    if (value == nullptr) {
        return std::nullopt;
    }
    return std::string(value);
}

std::optional<std::filesystem::path> config_home(const EnvironmentLookup& environment) {
    return xdg_base(environment, "XDG_CONFIG_HOME", ".config");
}

std::optional<std::filesystem::path> cache_home(const EnvironmentLookup& environment) {
    return xdg_base(environment, "XDG_CACHE_HOME", ".cache");
}

std::optional<std::filesystem::path> program_cache_file(std::string_view name,
                                                        const EnvironmentLookup& environment) {
    const std::optional<std::filesystem::path> cache = cache_home(environment);
    if (!cache) {
        return std::nullopt;
    }
    return *cache / "quinzelot" / name;
}

std::filesystem::path user_folder(std::string_view xdg_name, std::string_view fallback_name,
                                  const EnvironmentLookup& environment) {
    const std::optional<std::string> home = environment("HOME");
    // An entry may be nullopt, where a value was empty or needed an unknown home; the loop below
    // passes over it to the next candidate.
    std::vector<std::optional<std::filesystem::path>> candidates;
    if (const std::optional<std::string> set = environment(xdg_name)) {
        candidates.push_back(expand_home(*set, home));
    }
    if (const std::optional<std::filesystem::path> config = config_home(environment)) {
        if (const std::optional<std::string> listed =
                value_in_user_dirs(*config / "user-dirs.dirs", xdg_name)) {
            candidates.push_back(expand_home(*listed, home));
        }
    }
    if (home) {
        candidates.push_back(std::filesystem::path(*home) / fallback_name);
    }
    for (const std::optional<std::filesystem::path>& candidate : candidates) {
        if (candidate && is_folder(*candidate)) {
            return *candidate;
        }
    }
    return ".";
}

}  // namespace quinzelot
