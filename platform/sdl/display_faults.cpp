#include "platform/sdl/display_faults.h"

#include "platform/sdl/x11_display.h"

#include <SDL_syswm.h>
#include <dlfcn.h>

#include <atomic>

namespace quinzelot {
namespace {

// Xlib is the one SDL loaded; it is reached through the loader so that the program does not
// link it, and runs where SDL uses another video driver.
using ErrorHandler = int (*)(Display*, XErrorEvent*);
using IoErrorHandler = int (*)(Display*);
using IoErrorExitHandler = void (*)(Display*, void*);
using SetErrorHandler = ErrorHandler (*)(ErrorHandler);
using SetIoErrorHandler = IoErrorHandler (*)(IoErrorHandler);
using SetIoErrorExitHandler = void (*)(Display*, IoErrorExitHandler, void*);
using Sync = int (*)(Display*, Bool);

enum Fault { kNone, kWindowDestroyed, kConnectionLost };
std::atomic<int> g_fault{kNone};

int keep_error(Display* /*display*/, XErrorEvent* error) {
    // Requests on a window or drawable that is gone: the window was destroyed behind SDL's back.
    // Other errors of a request are not worth ending the game for.
    if (error->error_code == BadWindow || error->error_code == BadDrawable) {
        int none = kNone;
        g_fault.compare_exchange_strong(none, kWindowDestroyed);
    }
    return 0;
}

int keep_io_error(Display* /*display*/) {
    g_fault.store(kConnectionLost);
    return 0;
}

// Xlib calls this instead of exit() after a lost connection; returning leaves the connection
// dead, every later call on it failing at once, so that the game can end in order.
void stay_alive(Display* /*display*/, void* /*unused*/) {}

void* xlib_symbol(const char* name) {
    void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (xlib == nullptr) {
        return nullptr;
    }
    void* symbol = dlsym(xlib, name);
    dlclose(xlib);
    return symbol;
}

}  // namespace

DisplayFaults::DisplayFaults() {
    const auto set_error = reinterpret_cast<SetErrorHandler>(xlib_symbol("XSetErrorHandler"));
    const auto set_io_error =
        reinterpret_cast<SetIoErrorHandler>(xlib_symbol("XSetIOErrorHandler"));
    if (set_error == nullptr || set_io_error == nullptr) {
        return;
    }
    m_previous_error_handler = reinterpret_cast<Handler>(set_error(keep_error));
    m_previous_io_error_handler = reinterpret_cast<Handler>(set_io_error(keep_io_error));
}

void DisplayFaults::watch(SDL_Window* window) {
    Display* display = x11_display_of(window);
    const auto set_io_exit =
        reinterpret_cast<SetIoErrorExitHandler>(xlib_symbol("XSetIOErrorExitHandler"));
    if (display != nullptr && set_io_exit != nullptr) {
        set_io_exit(display, stay_alive, nullptr);
        m_display = display;
    }
}

DisplayFaults::~DisplayFaults() {
    if (m_previous_error_handler == nullptr) {
        return;
    }
    const auto sync = reinterpret_cast<Sync>(xlib_symbol("XSync"));
    if (m_display != nullptr && sync != nullptr && g_fault.load() != kConnectionLost) {
        sync(static_cast<Display*>(m_display), False);
    }
    if (g_fault.load() != kNone) {
        return;
    }
    const auto set_error = reinterpret_cast<SetErrorHandler>(xlib_symbol("XSetErrorHandler"));
    const auto set_io_error =
        reinterpret_cast<SetIoErrorHandler>(xlib_symbol("XSetIOErrorHandler"));
    set_error(reinterpret_cast<ErrorHandler>(m_previous_error_handler));
    set_io_error(reinterpret_cast<IoErrorHandler>(m_previous_io_error_handler));
}

std::optional<std::string> DisplayFaults::fault() {
    switch (g_fault.load()) {
        case kWindowDestroyed:
            return "the window was destroyed from outside";
        case kConnectionLost:
            return "the connection to the X server was lost";
        default:
            return std::nullopt;
    }
}

}  // namespace quinzelot
