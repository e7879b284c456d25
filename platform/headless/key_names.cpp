/*
 * Translates between the key names of a script, the keys of the keyboard and the characters they
 * type. parse_key_name strips the prefixes first, then tries the rest as a named key and last as a
 * single character, which it leaves as a code page 437 code without choosing a key for it. Finding
 * the key is a separate step, key_for_character, which searches the keyboard by asking key_press
 * what each key would give.
 */
#include "platform/headless/key_names.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "platform/host/cp437.h"
#include "platform/host/shown_text.h"

namespace quinzelot {
namespace {

struct NamedKey {
    std::string_view name;
    PcKey key;
};

using P = PcKey;

// Several names may share a key, as Pause and Break do. A bare Shift, Ctrl or Alt means the left
// one of the pair.
constexpr std::array kNamedKeys{
    NamedKey{"Enter", P::enter},
    NamedKey{"Esc", P::esc},
    NamedKey{"Backspace", P::backspace},
    NamedKey{"Tab", P::tab},
    NamedKey{"Space", P::space},
    NamedKey{"Up", P::up},
    NamedKey{"Down", P::down},
    NamedKey{"Left", P::left},
    NamedKey{"Right", P::right},
    NamedKey{"Home", P::home},
    NamedKey{"End", P::end},
    NamedKey{"PgUp", P::page_up},
    NamedKey{"PgDn", P::page_down},
    NamedKey{"Ins", P::insert},
    NamedKey{"Del", P::del},
    NamedKey{"F1", P::f1},
    NamedKey{"F2", P::f2},
    NamedKey{"F3", P::f3},
    NamedKey{"F4", P::f4},
    NamedKey{"F5", P::f5},
    NamedKey{"F6", P::f6},
    NamedKey{"F7", P::f7},
    NamedKey{"F8", P::f8},
    NamedKey{"F9", P::f9},
    NamedKey{"F10", P::f10},
    NamedKey{"F11", P::f11},
    NamedKey{"F12", P::f12},
    NamedKey{"Pause", P::pause},  // Ctrl+Break is Ctrl with the Pause key.
    NamedKey{"Break", P::pause},
    NamedKey{"Shift", P::left_shift},
    NamedKey{"Ctrl", P::left_ctrl},
    NamedKey{"Alt", P::left_alt},
};

bool same_ignoring_case(std::string_view a, std::string_view b) {
    // The sizes are compared first because std::equal reads as many characters from `b` as `a`
    // has. The casts matter for bytes above 127: a negative char is not a valid argument to
    // tolower.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::optional<PcKey> named_key(std::string_view name) {
    const auto found = std::find_if(kNamedKeys.begin(), kNamedKeys.end(), [&](const NamedKey& k) {
        return same_ignoring_case(k.name, name);
    });
    return found == kNamedKeys.end() ? std::nullopt : std::optional(found->key);
}

// Takes one "Shift+", "Ctrl+" or "Alt+" off the front of `text` (never the last character, so
// that "Ctrl++" is Ctrl with the plus key). Returns false when there is none.
bool take_prefix(std::string_view& text, Modifiers& prefixes, std::string& error) {
    struct Prefix {
        std::string_view word;
        bool Modifiers::*flag;
    };
    constexpr std::array kPrefixes{Prefix{"Shift+", &Modifiers::shift},
                                   Prefix{"Ctrl+", &Modifiers::ctrl},
                                   Prefix{"Alt+", &Modifiers::alt}};
    for (const Prefix& prefix : kPrefixes) {
        // The strict comparison leaves at least one character. "Ctrl+" alone is therefore not
        // taken as a prefix and ends up as an unknown key name in parse_key_name.
        if (text.size() > prefix.word.size() &&
            same_ignoring_case(text.substr(0, prefix.word.size()), prefix.word)) {
            // False also ends the caller's loop here, so the caller tells a repeated prefix from
            // no prefix by looking at `error`.
            if (prefixes.*prefix.flag) {
                error = std::string(prefix.word) + " is given twice";
                return false;
            }
            prefixes.*prefix.flag = true;
            text.remove_prefix(prefix.word.size());
            return true;
        }
    }
    return false;
}

}  // namespace

Checked<KeyName> parse_key_name(std::string_view text) {
    const auto problem = [](std::string what) { return Diagnostic{"", std::move(what)}; };
    if (text.empty()) {
        return problem("no key named");
    }
    KeyName result;
    std::string error;
    // Each round removes one prefix, so the order in which they are written does not matter, and
    // at most three rounds succeed.
    while (take_prefix(text, result.prefixes, error)) {
    }
    if (!error.empty()) {
        return problem(error);
    }
    if (const std::optional<PcKey> key = named_key(text)) {
        result.key = *key;
        return result;
    }
    const std::optional<std::u32string> characters = decode_utf8(text);
    if (!characters) {
        return problem("the key name is not valid UTF-8");
    }
    // Counts characters, not bytes: "ü" is two bytes of UTF-8 but one character, while a misspelt
    // name such as "Entr" has four and is refused here.
    if (characters->size() != 1) {
        return problem("unknown key name " + quoted_text(text));
    }
    const std::optional<std::uint8_t> code = unicode_to_cp437(characters->front());
    if (!code) {
        return problem(quoted_text(text) + " is not a character of code page 437");
    }
    result.key = *code;
    return result;
}

// Left and right keys give the same result, with just the one flag set, so that a caller can merge
// it into the modifiers it tracks.
std::optional<Modifiers> modifier_of(PcKey key) {
    switch (key) {
        case PcKey::left_shift:
        case PcKey::right_shift:
            return Modifiers{.shift = true};
        case PcKey::left_ctrl:
        case PcKey::right_ctrl:
            return Modifiers{.ctrl = true};
        case PcKey::left_alt:
        case PcKey::right_alt:
            return Modifiers{.alt = true};
        default:
            return std::nullopt;
    }
}

std::optional<CharacterKey> key_for_character(std::uint8_t code) {
    if (code < 32 || code > 126) {
        return std::nullopt;
    }
    // The first key in keyboard order wins, so that the main block beats the numeric pad.
    for (int index = 0; index <= static_cast<int>(PcKey::pause); ++index) {
        // Relies on the PcKey values running without gaps from 0 to pause.
        const auto key = static_cast<PcKey>(index);
        for (const bool shift : {false, true}) {
            const KeyEvent press = key_press(key, Modifiers{.shift = shift});
            // For 'A' the A key gives 'a' without Shift and is passed over, then matches with it,
            // so needs_shift is true. Extended keys and presses that store no entry never count as
            // typing a character.
            if (!press.extended && press.stores_entry && press.char_code == code) {
                return CharacterKey{key, shift};
            }
        }
    }
    return std::nullopt;
}

}  // namespace quinzelot
