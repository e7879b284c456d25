#pragma once

#include <filesystem>
#include <optional>

#include "platform/host/user_folder.h"

namespace quinzelot {

// Xlib's input method, which SDL's video opens as it starts, reads the locale's Compose file
// (some 6,000 lines for a UTF-8 locale: 13 ms of every start on this machine, more than half of
// SDL's start) unless it finds the table it made of it before in a cache folder: $XCOMPOSECACHE,
// else ~/.compose-cache, each only where the folder exists, and never for root. Where the user
// has neither, the window keeps that cache in the user's cache folder.

// The folder to point XCOMPOSECACHE at; nullopt for root, where the user has a cache for Xlib
// already (XCOMPOSECACHE set, or a folder ~/.compose-cache), or where no cache folder is known.
std::optional<std::filesystem::path> compose_cache_folder(const EnvironmentLookup& environment,
                                                          bool for_root);

// Before SDL's video starts: makes that folder and sets XCOMPOSECACHE to it. Where it cannot be
// made nothing changes: Xlib then reads the Compose file as before.
void keep_compose_cache();

}  // namespace quinzelot
