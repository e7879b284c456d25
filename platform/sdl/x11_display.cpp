#include "platform/sdl/x11_display.h"

#include <SDL_syswm.h>

namespace quinzelot {

_XDisplay* x11_display_of(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
        info.subsystem != SDL_SYSWM_X11) {
        return nullptr;
    }
    return info.info.x11.display;
}

int x11_connection_fd(SDL_Window* window) {
    _XDisplay* display = x11_display_of(window);
    // Xlib's ConnectionNumber, a field of the connection: nothing of Xlib is called.
    return display == nullptr ? -1 : ConnectionNumber(display);
}

}  // namespace quinzelot
