/*
 * Builds SDL events from plain values and pushes them into SDL's queue, where the window's loop
 * takes them as it takes the host's own. In the other direction, each frame drawn in a test window
 * is read back from the renderer and handed to one observer. run_in_test_window joins the two by
 * passing the window both the flag for pushed events and the hook for drawn frames. The observer
 * is the state shared between threads, so it is set and called under one mutex.
 */
#include "platform/sdl/testing/test_hooks.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "platform/sdl/key_map.h"
#include "platform/sdl/window_run.h"

namespace quinzelot::sdl_testing {

namespace {

// The copy is needed because SDL wants a string ending in zero, which a string_view does not
// promise. A name SDL does not know gives SDL_SCANCODE_UNKNOWN.
SDL_Scancode scancode_named(std::string_view name) {
    return SDL_GetScancodeFromName(std::string(name).c_str());
}

// Shift and Ctrl are reported as the left keys. Shift with right Alt, for example, gives
// KMOD_LSHIFT | KMOD_RALT, 0x0201.
Uint16 mod_bits(HostModifiers modifiers) {
    Uint16 mod = KMOD_NONE;
    mod |= modifiers.shift ? KMOD_LSHIFT : 0;
    mod |= modifiers.ctrl ? KMOD_LCTRL : 0;
    mod |= modifiers.left_alt ? KMOD_LALT : 0;
    mod |= modifiers.right_alt ? KMOD_RALT : 0;
    mod |= modifiers.num_lock ? KMOD_NUM : 0;
    return mod;
}

Uint8 sdl_button_of(HostButton button) {
    switch (button) {
        case HostButton::left:
            return SDL_BUTTON_LEFT;
        case HostButton::middle:
            return SDL_BUTTON_MIDDLE;
        case HostButton::right:
            return SDL_BUTTON_RIGHT;
    }
    return SDL_BUTTON_LEFT;
}

// Held while the observer runs as well as while it is replaced, so an observer must not call
// observe_drawn_frames itself: it would wait for its own lock.
std::mutex g_observer_mutex;
std::function<void(const DrawnFrame&)> g_observer;

void push(SDL_Event& event) {
    event.common.timestamp = SDL_GetTicks();
    SDL_PushEvent(&event);
}

// Hands the frame drawn so far to the observer, if one is set.
void hand_drawn_frame_to_observer(SDL_Renderer* renderer) {
    const std::lock_guard lock(g_observer_mutex);
    if (!g_observer) {
        return;
    }
    DrawnFrame frame;
    frame.drawn_at = std::chrono::steady_clock::now();
    if (SDL_GetRendererOutputSize(renderer, &frame.width, &frame.height) != 0) {
        return;
    }
    frame.pixels.resize(static_cast<std::size_t>(frame.width * frame.height));
    // RGB24 is three bytes a pixel, so this relies on Rgb being just its three colour bytes: a row
    // of 960 pixels then takes 2880 bytes.
    if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB24, frame.pixels.data(),
                             frame.width * static_cast<int>(sizeof(Rgb))) == 0) {
        g_observer(frame);
    }
}

}  // namespace

void inject_key(std::string_view scancode_name, KeyDirection direction, HostModifiers modifiers) {
    SDL_Event event{};
    event.type = direction == KeyDirection::down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = direction == KeyDirection::down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = scancode_named(scancode_name);
    event.key.keysym.sym = SDL_GetKeyFromScancode(event.key.keysym.scancode);
    event.key.keysym.mod = mod_bits(modifiers);
    push(event);
}

void inject_text(std::string_view text) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    // SDL's text field is a fixed array of 32 bytes with one kept for the closing zero. Longer
    // text is cut by bytes, not characters: of 40 ASCII letters the first 31 arrive.
    const std::size_t length = std::min(text.size(), sizeof(event.text.text) - 1);
    std::copy_n(text.data(), length, event.text.text);
    push(event);
}

void inject_pointer_motion(int x, int y) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    push(event);
}

void inject_button(HostButton button, KeyDirection direction, int x, int y) {
    SDL_Event event{};
    event.type = direction == KeyDirection::down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = sdl_button_of(button);
    event.button.state = direction == KeyDirection::down ? SDL_PRESSED : SDL_RELEASED;
    event.button.x = x;
    event.button.y = y;
    push(event);
}

void inject_quit() {
    SDL_Event event{};
    event.type = SDL_QUIT;
    push(event);
}

void inject_audio_device_lost() {
    SDL_Event event{};
    event.type = SDL_AUDIODEVICEREMOVED;
    event.adevice.which = 1;
    // The window's loop reports lost sound only for a playback device, hence the zero; it does not
    // look at `which`.
    event.adevice.iscapture = 0;
    push(event);
}

// Waits while a frame is being handed over, so once this returns the old observer is not called
// again and what it refers to may go.
void observe_drawn_frames(std::function<void(const DrawnFrame&)> observer) {
    const std::lock_guard lock(g_observer_mutex);
    g_observer = std::move(observer);
}

std::optional<PcKey> pc_key_of_scancode_named(std::string_view scancode_name) {
    return pc_key_of(scancode_named(scancode_name));
}

std::vector<PcKey> pc_keys_of_all_scancodes() {
    std::vector<PcKey> keys;
    for (int scancode = 0; scancode < SDL_NUM_SCANCODES; ++scancode) {
        if (const std::optional<PcKey> key = pc_key_of(static_cast<SDL_Scancode>(scancode))) {
            keys.push_back(*key);
        }
    }
    return keys;
}

// The flag makes run_in_window accept a driver that shows nothing, and makes the loop wait on its
// own for pushed events.
int run_in_test_window(const WindowOptions& options, const std::function<int(Platform&)>& program) {
    return run_in_window(options,
                         WindowRunOptions{.events_pushed_by_other_threads = true,
                                          .frame_drawn = hand_drawn_frame_to_observer},
                         program);
}

void run_bare_window(double seconds) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO) != 0) {
        return;
    }
    SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                          960, 720, SDL_WINDOW_SHOWN);
    SDL_AudioSpec wanted{};
    wanted.freq = 48000;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    // 240 samples at 48000 Hz last 5 ms, so the callback is asked for silence about 200 times a
    // second.
    wanted.samples = 240;
    wanted.callback = [](void*, Uint8* stream, int bytes) {
        std::memset(stream, 0, static_cast<std::size_t>(bytes));
    };
    const SDL_AudioDeviceID audio = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    SDL_PauseAudioDevice(audio, 0);
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                 std::chrono::duration<double>(seconds));
    // Each time is counted from the start, not from the last wake-up, so late wake-ups do not add
    // up. One second gives 60 rounds, the last at 983353 microseconds; zero or less gives none.
    for (auto next = start; next < end; next += std::chrono::microseconds(16667)) {
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) {
        }
        std::this_thread::sleep_until(next);
    }
    if (audio != 0) {
        SDL_CloseAudioDevice(audio);
    }
    if (window != nullptr) {
        SDL_DestroyWindow(window);
    }
    SDL_Quit();
}

}  // namespace quinzelot::sdl_testing
