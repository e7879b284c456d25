#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/host/pc_keyboard.h"
#include "platform/sdl/window.h"
#include "platform/seam/display.h"

// Hooks for the tests and benchmarks of the window, which only they link: they run the window
// for a program that plays it from its own threads, put events into SDL's queue as the host
// would, from any thread, read the drawn frames back and reach the key table by SDL's key names,
// so that no SDL type leaves the window's folders.
namespace quinzelot::sdl_testing {

enum class KeyDirection { down, up };

// The host's modifier state that comes with a key event.
struct HostModifiers {
    bool shift = false;
    bool ctrl = false;
    bool left_alt = false;
    bool right_alt = false;
    bool num_lock = false;
};

enum class HostButton { left, middle, right };

// A key event for the key SDL names `scancode_name` ("A", "Left", "Return", "Left Shift").
void inject_key(std::string_view scancode_name, KeyDirection direction, HostModifiers modifiers);
// A text input event with the UTF-8 `text`.
void inject_text(std::string_view text);
// The host pointer at (`x`, `y`) in window points.
void inject_pointer_motion(int x, int y);
void inject_button(HostButton button, KeyDirection direction, int x, int y);
// The request to close the window.
void inject_quit();
// The notice that the audio device playing the game's sound has gone (unplugged, or its server
// ended).
void inject_audio_device_lost();

// The window's picture as drawn for one frame: one RGB triple per renderer pixel, row 0 first.
struct DrawnFrame {
    // When the picture was complete, before it was read back for the observer.
    std::chrono::steady_clock::time_point drawn_at;
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;
    Rgb at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};
// From now on `observer` sees every frame a test window draws, on the window's (main) thread; an
// empty function ends it.
void observe_drawn_frames(std::function<void(const DrawnFrame&)> observer);

// A window titled "bare" of 960 x 720 that does nothing for `seconds` but take its events 60
// times a second, with SDL's audio device open and given silence: what SDL, its audio thread
// and the display cost on their own, against which the game's window is measured.
void run_bare_window(double seconds);

// run_in_window for a window that the caller plays with the hooks above: its events all come
// pushed by other threads (SDL's offscreen driver is accepted), its frames go to the observer.
int run_in_test_window(const WindowOptions& options, const std::function<int(Platform&)>& program);

// The PC key at the place of the key SDL names `scancode_name`.
std::optional<PcKey> pc_key_of_scancode_named(std::string_view scancode_name);
// The PC keys of every host key, in scancode order (a PC key may come twice).
std::vector<PcKey> pc_keys_of_all_scancodes();

}  // namespace quinzelot::sdl_testing
