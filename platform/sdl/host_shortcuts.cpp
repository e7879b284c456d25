#include "platform/sdl/host_shortcuts.h"

namespace quinzelot {

namespace {

// Ctrl with a function key: what retro ports use for their own actions, since desktops leave
// these alone and every laptop has them (Print Screen is taken by most desktops, and many laptops
// have no Scroll Lock).
struct CtrlFunctionKey {
    SDL_Scancode key;
    HostShortcut shortcut;
};
constexpr CtrlFunctionKey kCtrlFunctionKeys[] = {
    {SDL_SCANCODE_F5, HostShortcut::screenshot},
    {SDL_SCANCODE_F7, HostShortcut::toggle_mute},
    {SDL_SCANCODE_F8, HostShortcut::toggle_capture},
};

std::optional<HostShortcut> ctrl_function_shortcut(const SDL_Keysym& key) {
    if ((key.mod & KMOD_CTRL) == 0 || (key.mod & (KMOD_ALT | KMOD_SHIFT | KMOD_GUI)) != 0) {
        return std::nullopt;
    }
    for (const CtrlFunctionKey& entry : kCtrlFunctionKeys) {
        if (entry.key == key.scancode) {
            return entry.shortcut;
        }
    }
    return std::nullopt;
}

std::optional<HostShortcut> shortcut_of(const SDL_Keysym& key) {
    if (const std::optional<HostShortcut> shortcut = ctrl_function_shortcut(key)) {
        return shortcut;
    }
    switch (key.scancode) {
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER:
            if ((key.mod & KMOD_ALT) != 0) {
                return HostShortcut::toggle_fullscreen;
            }
            return std::nullopt;
        case SDL_SCANCODE_PRINTSCREEN:
            return HostShortcut::screenshot;
        case SDL_SCANCODE_SCROLLLOCK:
            return HostShortcut::toggle_mute;
        default:
            return std::nullopt;
    }
}

}  // namespace

ShortcutMatch HostShortcuts::match(const SDL_KeyboardEvent& key) {
    const SDL_Scancode scancode = key.keysym.scancode;
    if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) {
        return {};
    }
    const auto place = static_cast<std::size_t>(scancode);
    if (key.type == SDL_KEYUP) {
        const bool held = m_held.test(place);
        m_held.reset(place);
        return ShortcutMatch{.taken = held, .action = std::nullopt};
    }
    if (m_held.test(place)) {
        // The host repeats a held shortcut: nothing happens again.
        return ShortcutMatch{.taken = true, .action = std::nullopt};
    }
    const std::optional<HostShortcut> shortcut = shortcut_of(key.keysym);
    if (!shortcut) {
        return {};
    }
    m_held.set(place);
    return ShortcutMatch{.taken = true, .action = key.repeat == 0 ? shortcut : std::nullopt};
}

}  // namespace quinzelot
