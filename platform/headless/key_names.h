#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/host/diagnostic.h"
#include "platform/host/pc_keyboard.h"

namespace quinzelot {

// A key as a script names it: the prefixes held with it and either a key of the keyboard
// ("Enter", "F1", "Shift") or the code page 437 character it types ("a", "ü", "+").
struct KeyName {
    Modifiers prefixes;
    std::variant<PcKey, std::uint8_t> key;
};

// Reads "Ctrl+Left", "Shift+Tab", "Alt+X", "Enter", "a": any combination of the prefixes
// Shift+, Ctrl+ and Alt+ (each at most once) before a key name or one character. Key names are
// matched without regard to case; a character must be one of code page 437. The diagnostic has
// no place: the caller knows it.
Checked<KeyName> parse_key_name(std::string_view text);

// The modifier key behind a PcKey, if it is one: Shift, Ctrl or Alt.
std::optional<Modifiers> modifier_of(PcKey key);

// The key of the US layout that types `code` (32..126) and whether it needs Shift for it.
struct CharacterKey {
    PcKey key;
    bool needs_shift = false;
};
std::optional<CharacterKey> key_for_character(std::uint8_t code);

}  // namespace quinzelot
