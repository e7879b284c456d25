#pragma once

#include <SDL_events.h>

#include <bitset>
#include <optional>

namespace quinzelot {

// What the window does for a shortcut of its own.
enum class HostShortcut { toggle_fullscreen, screenshot, toggle_mute };

// What a key event is to the window.
struct ShortcutMatch {
    // The event belongs to a shortcut and does not reach the game.
    bool taken = false;
    // The shortcut to carry out: on its key's first press only, not on the host's repeats or the
    // release.
    std::optional<HostShortcut> action;
};

// Recognises the window's own shortcuts among key events. They use keys that no game key
// needs: Alt+Enter (full screen), Print Screen (a screenshot) and Scroll Lock (mute), for which
// the PC stores nothing in its keyboard buffer. The release of a key whose press was a shortcut
// is taken too, so that the game never sees half a keystroke.
class HostShortcuts {
  public:
    ShortcutMatch match(const SDL_KeyboardEvent& key);

  private:
    std::bitset<SDL_NUM_SCANCODES> m_held;
};

}  // namespace quinzelot
