#pragma once

#include <SDL_events.h>

#include <bitset>
#include <optional>

namespace quinzelot {

// What the window does for a shortcut of its own.
enum class HostShortcut { toggle_fullscreen, screenshot, toggle_mute, toggle_capture };

// What a key event is to the window.
struct ShortcutMatch {
    // The event belongs to a shortcut and does not reach the game.
    bool taken = false;
    // The shortcut to carry out: on its key's first press only, not on the host's repeats or the
    // release.
    std::optional<HostShortcut> action;
};

// Recognises the window's own shortcuts among key events. They use keys the game has no use
// for: Alt+Enter (full screen), Ctrl+F5 or Print Screen (a screenshot), Ctrl+F7 or Scroll Lock
// (mute). The PC stores nothing in its keyboard buffer for Print Screen and Scroll Lock; a Ctrl
// with a function key would only ring the line editor's bell. The release of a key whose press was
// a shortcut is taken too, so that the game never sees half a keystroke (the Ctrl before it reaches
// the game, as the Alt of Alt+Enter does).
class HostShortcuts {
  public:
    ShortcutMatch match(const SDL_KeyboardEvent& key);

  private:
    std::bitset<SDL_NUM_SCANCODES> m_held;
};

}  // namespace quinzelot
