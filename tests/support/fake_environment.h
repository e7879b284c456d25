#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/host/user_folder.h"

namespace quinzelot::testing {

// Environment variables by name, for the code that reads them through an EnvironmentLookup.
using Environment = std::map<std::string, std::string, std::less<>>;

// Looks names up in `environment`, which must outlive the lookup.
inline EnvironmentLookup lookup_in(const Environment& environment) {
    return [&environment](std::string_view name) -> std::optional<std::string> {
        const auto found = environment.find(name);
        if (found == environment.end()) {
            return std::nullopt;
        }
        return found->second;
    };
}

}  // namespace quinzelot::testing
