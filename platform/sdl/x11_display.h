#pragma once

#include <SDL_video.h>

// Xlib's connection type (its `Display`), named here without Xlib's header, whose names would
// clash with the program's own.
struct _XDisplay;

namespace quinzelot {

// The X connection `window` is drawn through, or null under another video driver.
_XDisplay* x11_display_of(SDL_Window* window);
// The file descriptor of that connection, or -1.
int x11_connection_fd(SDL_Window* window);

}  // namespace quinzelot
