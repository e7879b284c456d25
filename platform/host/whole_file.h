#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quinzelot {

// Writes `bytes` as the file at `path`, so that the name never shows a file cut short: the bytes
// go to a new file beside it first, which is renamed over `path` once every byte is written and
// closed. On failure the new file is removed and whatever `path` held before is left as it was.
// The new file's name is this process's own and is made afresh, so a link planted there is never
// followed. A symbolic link at `path` stays: the file it leads to is the one replaced. A path that
// names a device or a pipe (/dev/stdout) is written directly. Returns why the file could not be
// written ("No space left on device"), or nullopt.
std::optional<std::string> write_whole_file(const std::string& path, std::string_view bytes);

// Writes `bytes` as a new file at `path`, where no file may be yet: written beside it first and
// linked into place whole, so that no earlier file is overwritten and the name never shows a
// file cut short. Returns 0, or the error number (EEXIST: a file of that name is there).
int write_new_whole_file(const std::string& path, std::string_view bytes);

}  // namespace quinzelot
