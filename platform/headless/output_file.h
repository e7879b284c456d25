#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quinzelot {

// Writes `bytes` to the file at `path`, replacing it. Returns why it could not ("No such file or
// directory"), or nullopt when every byte is written and the file closed.
std::optional<std::string> write_output_file(const std::string& path, std::string_view bytes);

}  // namespace quinzelot
