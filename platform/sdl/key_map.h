#pragma once

#include <SDL_scancode.h>

#include <optional>

#include "platform/host/pc_keyboard.h"

namespace quinzelot {

// The PC key at the place of the host key `scancode` (the key's position, not its label); none
// for keys a PC keyboard does not have.
std::optional<PcKey> pc_key_of(SDL_Scancode scancode);

}  // namespace quinzelot
