/*
 * Drives and observes another program's window over a single Xlib connection. The calls build on
 * each other: connect, then watch_new_windows before the program starts, then wait_for_map, whose
 * window goes to area_of and focus. Events queue on the connection and are taken off only in
 * wait_for_map, where belongs_to filters out windows of other processes. Input is sent as fake
 * XTest events, and read copies pixels from the root window.
 */
#include "bench/x11/x_client.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <poll.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

namespace quinzelot::x11_bench {

namespace {

// A window can go between our learning of it and our question about it (SDL makes and drops
// windows of its own, the window manager its frames): the question then fails, which is no
// fault of ours.
int ignore_x_error(Display*, XErrorEvent*) {
    return 0;
}

// The value of one channel of a pixel, by its mask, as 0..255.
int channel(unsigned long pixel, unsigned long mask) {
    // countr_zero of 0 is the full bit width, and a shift by that much is undefined.
    if (mask == 0) {
        return 0;
    }
    const int shift = std::countr_zero(mask);
    const unsigned long top = mask >> shift;
    // Mask 0xF800 gives shift 11 and top 31, so a channel value of 16 becomes 16 * 255 / 31 = 131
    // and 31 becomes 255.
    return static_cast<int>(((pixel & mask) >> shift) * 255 / top);
}

}  // namespace

std::optional<XClient> XClient::connect(std::string& error) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        error = "cannot connect to the X server (is DISPLAY set?)";
        return std::nullopt;
    }
    int event_base = 0;
    int error_base = 0;
    int major = 0;
    int minor = 0;
    if (XTestQueryExtension(display, &event_base, &error_base, &major, &minor) == False) {
        XCloseDisplay(display);
        error = "the X server has no XTest extension";
        return std::nullopt;
    }
    // Xlib's default handler ends the process on a protocol error. The handler set here holds for
    // the whole process, not just this connection.
    XSetErrorHandler(ignore_x_error);
    return XClient(display);
}

XClient::XClient(Display* display) : m_display(display), m_root(XDefaultRootWindow(display)) {}

// The source is left with a null display, so the connection is closed once, by the last owner.
XClient::XClient(XClient&& other) noexcept
    : m_display(std::exchange(other.m_display, nullptr)), m_root(other.m_root) {}

XClient::~XClient() {
    if (m_display != nullptr) {
        XCloseDisplay(m_display);
    }
}

void XClient::watch_new_windows() {
    XSelectInput(m_display, m_root, SubstructureNotifyMask);
    // Waits until the server has handled the selection, so a program started after this call
    // cannot create its window unnoticed.
    XSync(m_display, False);
}

bool XClient::belongs_to(Window window, pid_t pid, const std::string& title) {
    const Atom pid_atom = XInternAtom(m_display, "_NET_WM_PID", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    bool ours = false;
    if (XGetWindowProperty(m_display, window, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &left, &data) == Success &&
        data != nullptr && format == 32 && count == 1) {
        // Xlib hands out format 32 items as C longs, even where a long has 64 bits, hence the
        // unsigned long here.
        unsigned long value = 0;
        std::memcpy(&value, data, sizeof value);
        ours = value == static_cast<unsigned long>(pid);
    }
    // Data may be allocated even when the checks above turned the property down.
    if (data != nullptr) {
        XFree(data);
    }
    char* name = nullptr;
    // Both the process id and the exact title must match, so other windows of the same process are
    // passed over.
    if (ours && XFetchName(m_display, window, &name) != 0 && name != nullptr) {
        ours = title == name;
        XFree(name);
    } else {
        ours = false;
    }
    return ours;
}

std::optional<MappedWindow> XClient::wait_for_map(pid_t pid, const std::string& title,
                                                  Clock::time_point limit) {
    while (Clock::now() < limit) {
        while (XPending(m_display) > 0) {
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type == CreateNotify && event.xcreatewindow.parent == m_root) {
                // Watched from here on; it may have been mapped before the watch began.
                const Window created = event.xcreatewindow.window;
                // Selected on the window itself, so its MapNotify still arrives after a window
                // manager has moved it into a frame, where the root's selection no longer covers
                // it.
                XSelectInput(m_display, created, StructureNotifyMask);
                XWindowAttributes attributes{};
                if (XGetWindowAttributes(m_display, created, &attributes) != 0 &&
                    attributes.map_state == IsViewable && belongs_to(created, pid, title)) {
                    // The time is taken here, when the map is noticed, not from the server.
                    return MappedWindow{created, Clock::now()};
                }
            } else if (event.type == MapNotify && belongs_to(event.xmap.window, pid, title)) {
                return MappedWindow{event.xmap.window, Clock::now()};
            }
        }
        // Sleeps until the connection has data or 1 ms has passed, so the limit is still checked
        // when no events come.
        pollfd connection{XConnectionNumber(m_display), POLLIN, 0};
        poll(&connection, 1, 1);
    }
    return std::nullopt;
}

RootRect XClient::area_of(Window window) {
    XWindowAttributes attributes{};
    XGetWindowAttributes(m_display, window, &attributes);
    int x = 0;
    int y = 0;
    Window child = 0;
    // Translates the window's own origin, so a window manager's frame and title bar are left out.
    XTranslateCoordinates(m_display, window, m_root, 0, 0, &x, &y, &child);
    return RootRect{x, y, attributes.width, attributes.height};
}

Pixels XClient::read(const RootRect& rect) {
    Pixels pixels{rect, {}};
    XImage* image = XGetImage(m_display, m_root, rect.x, rect.y, static_cast<unsigned>(rect.width),
                              static_cast<unsigned>(rect.height), AllPlanes, ZPixmap);
    if (image == nullptr) {
        // A failed read, such as a rectangle reaching off the screen, gives black pixels in the
        // full count, so Pixels::at stays within bounds.
        pixels.rgb.assign(static_cast<std::size_t>(rect.width * rect.height), Rgb{});
        return pixels;
    }
    pixels.rgb.reserve(static_cast<std::size_t>(rect.width * rect.height));
    for (int y = 0; y < rect.height; ++y) {
        for (int x = 0; x < rect.width; ++x) {
            const unsigned long value = XGetPixel(image, x, y);
            pixels.rgb.push_back(Rgb{channel(value, image->red_mask),
                                     channel(value, image->green_mask),
                                     channel(value, image->blue_mask)});
        }
    }
    // Frees the pixel data along with the image structure.
    XDestroyImage(image);
    return pixels;
}

void XClient::focus(Window window) {
    // Raised because read sees whatever is on top on the screen; focused because fake keys go to
    // the window with the input focus.
    XRaiseWindow(m_display, window);
    XSetInputFocus(m_display, window, RevertToParent, CurrentTime);
    XSync(m_display, False);
}

void XClient::move_pointer(int root_x, int root_y) {
    // Screen -1 means the one the pointer is on. XFlush sends the request without waiting for a
    // reply, so the caller is not held up by a round trip.
    XTestFakeMotionEvent(m_display, -1, root_x, root_y, CurrentTime);
    XFlush(m_display);
}

void XClient::click_left() {
    XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
    XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
    XFlush(m_display);
}

void XClient::type_key(const char* keysym_name) {
    // Only the key itself is pressed, with no modifier, so a symbol that needs Shift would come
    // out as the key's unshifted one.
    const KeyCode code = XKeysymToKeycode(m_display, XStringToKeysym(keysym_name));
    XTestFakeKeyEvent(m_display, code, True, CurrentTime);
    XTestFakeKeyEvent(m_display, code, False, CurrentTime);
    XFlush(m_display);
}

}  // namespace quinzelot::x11_bench
