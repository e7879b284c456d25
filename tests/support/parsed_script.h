#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "platform/headless/script.h"

namespace quinzelot::testing {

// A script as a test looks at it: its lines, or the one line its diagnostic gives.
struct ParsedScript {
    Script script;
    std::string error;  // "NAME:LINE: problem"; empty for a good script
};

inline ParsedScript parsed(std::string_view name, std::string_view text) {
    Checked<Script> outcome = parse_script(name, text);
    if (!outcome.ok()) {
        return {{}, describe(outcome.diagnostic())};
    }
    return {std::move(outcome.value()), ""};
}

}  // namespace quinzelot::testing
