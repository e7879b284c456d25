#pragma once

#include <X11/Xlib.h>

#include <sys/types.h>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace quinzelot::x11_bench {

using Clock = std::chrono::steady_clock;

struct Rgb {
    int r = 0;
    int g = 0;
    int b = 0;
};

// A rectangle of the root window, in its pixels.
struct RootRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The pixels of a rectangle of the framebuffer as the X server held them when it answered.
struct Pixels {
    RootRect rect;
    std::vector<Rgb> rgb;
    Rgb at(int x, int y) const { return rgb[static_cast<std::size_t>(y * rect.width + x)]; }
};

// The program's top-level window and when the X server told us it was mapped.
struct MappedWindow {
    Window window = 0;
    Clock::time_point mapped_at;
};

// One connection to the X server that the program draws on: it sees the program's window map,
// reads back the framebuffer (the root window, so what is on the screen, whoever drew it) and
// injects pointer and keyboard input with XTest, as a player's devices would give it.
class XClient {
  public:
    // Connects to $DISPLAY; nullopt with `error` set where there is no server or no XTest.
    static std::optional<XClient> connect(std::string& error);
    XClient(XClient&& other) noexcept;
    XClient& operator=(XClient&&) = delete;
    XClient(const XClient&) = delete;
    ~XClient();

    // Starts watching for new top-level windows: call before the program is started.
    void watch_new_windows();
    // Waits until a window of process `pid` named `title` is mapped; nullopt after `limit`.
    std::optional<MappedWindow> wait_for_map(pid_t pid, const std::string& title,
                                             Clock::time_point limit);
    // The inside of `window` on the root window.
    RootRect area_of(Window window);
    Pixels read(const RootRect& rect);

    void focus(Window window);
    void move_pointer(int root_x, int root_y);
    void click_left();
    // Presses and releases the key of `keysym_name` ("1", "Return").
    void type_key(const char* keysym_name);

  private:
    explicit XClient(Display* display);
    bool belongs_to(Window window, pid_t pid, const std::string& title);

    Display* m_display;
    Window m_root;
};

}  // namespace quinzelot::x11_bench
