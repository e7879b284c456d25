#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quinzelot {

// The value of an environment variable, or nullopt where it is not set.
using EnvironmentLookup = std::function<std::optional<std::string>(std::string_view name)>;

// The process's own environment.
std::optional<std::string> process_environment(std::string_view name);

// The folder of the user's settings: $XDG_CONFIG_HOME, else ~/.config; nullopt where neither
// is known.
std::optional<std::filesystem::path> config_home(
    const EnvironmentLookup& environment = process_environment);

// The folder of the user's cached files: $XDG_CACHE_HOME, else ~/.cache; nullopt where neither
// is known.
std::optional<std::filesystem::path> cache_home(
    const EnvironmentLookup& environment = process_environment);
// The program's own cached file `name`: in the folder "quinzelot" of cache_home(); nullopt where
// that is not known.
std::optional<std::filesystem::path> program_cache_file(
    std::string_view name, const EnvironmentLookup& environment = process_environment);

// The user's folder for one kind of file, by its XDG name (XDG_PICTURES_DIR, XDG_VIDEOS_DIR):
// the variable of that name in the environment, else its line in user-dirs.dirs (in
// $XDG_CONFIG_HOME, else ~/.config), else ~/`fallback_name` (Pictures, Videos); the first of
// these that is a folder. Where none is, the current folder ".". "$HOME" in a value is the home
// folder, as the desktop writes it.
std::filesystem::path user_folder(std::string_view xdg_name, std::string_view fallback_name,
                                  const EnvironmentLookup& environment = process_environment);

}  // namespace quinzelot
