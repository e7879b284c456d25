/*
 * Carries the program's calls to the page's script and brings input and state back. The functions
 * in the namespace are thin C++ fronts that convert types, and the EM_JS ones hold the script.
 * Pointers arrive there as byte addresses in the program's memory, which the script reads and
 * writes through the HEAP views.
 */
#include "platform/web/page_bridge.h"

#include <emscripten.h>

// Each function here is a few lines of the page's script; `Module.page` is the page object the
// page's script hands the program when it starts it.

// clang-format off
EM_JS(double, quinzelot_page_now_ms, (), { return performance.now(); });

// Asyncify unwinds the C++ stack here and restores it when the page calls `resume`, so to the
// caller this looks like an ordinary blocking call.
EM_JS(void, quinzelot_page_suspend, (double ms), {
    Asyncify.handleSleep(function(resume) { Module.page.suspend(ms, resume); });
});

// HEAP32 is indexed by 4-byte elements, hence the shift: address 1024 is element 256. `out` needs
// room for three ints.
EM_JS(int, quinzelot_page_take_event, (int* out), {
    const event = Module.page.takeEvent();
    if (!event) return 0;
    HEAP32[out >> 2] = event[1];
    HEAP32[(out >> 2) + 1] = event[2];
    HEAP32[(out >> 2) + 2] = event[3];
    return event[0];
});

EM_JS(double, quinzelot_page_next_draw_ms, (), { return Module.page.nextDrawMs(); });

// subarray gives a view, not a copy, of three bytes per pixel, so Rgb must stay a packed triple.
EM_JS(void, quinzelot_page_show_picture, (const void* rgb, int width, int height), {
    Module.page.showPicture(HEAPU8.subarray(rgb, rgb + width * height * 3), width, height);
});

EM_JS(int, quinzelot_page_sound_running, (), { return Module.page.soundRunning() ? 1 : 0; });
EM_JS(int, quinzelot_page_sound_muted, (), { return Module.page.muted ? 1 : 0; });

// The address is halved because HEAP16 counts 2-byte samples; this too is a view of the program's
// memory.
EM_JS(void, quinzelot_page_play_samples, (const void* samples, int count), {
    Module.page.playSamples(HEAP16.subarray(samples >> 1, (samples >> 1) + count));
});

EM_JS(void, quinzelot_page_end_sound, (), { Module.page.endSound(); });

EM_JS(void, quinzelot_page_define_key, (const char* code, int key, int text, int keypad), {
    Module.page.defineKey(UTF8ToString(code), key, text !== 0, keypad !== 0);
});

// slice copies, so the page may keep the bytes after the caller's buffer is gone.
EM_JS(void, quinzelot_page_console_write, (const void* bytes, int length), {
    Module.page.consoleWrite(HEAPU8.slice(bytes, bytes + length));
});

EM_JS(void, quinzelot_page_program_ended, (int status), { Module.page.programEnded(status); });
// clang-format on

namespace quinzelot::page {

double now_ms() {
    return quinzelot_page_now_ms();
}

void suspend_for(double ms) {
    quinzelot_page_suspend(ms);
}

bool take_event(Event& out) {
    int values[3] = {0, 0, 0};
    const int kind = quinzelot_page_take_event(values);
    // With an empty queue `out` keeps what it held.
    if (kind == 0) {
        return false;
    }
    out = Event{static_cast<EventKind>(kind), values[0], values[1], values[2]};
    return true;
}

double next_draw_ms() {
    return quinzelot_page_next_draw_ms();
}

void show_picture(const Rgb* pixels, int width, int height) {
    quinzelot_page_show_picture(pixels, width, height);
}

bool sound_running() {
    return quinzelot_page_sound_running() != 0;
}

bool sound_muted() {
    return quinzelot_page_sound_muted() != 0;
}

void play_samples(const std::int16_t* samples, std::size_t count) {
    quinzelot_page_play_samples(samples, static_cast<int>(count));
}

void end_sound() {
    quinzelot_page_end_sound();
}

void define_key(const char* code, int key, bool types_text, bool keypad_digit) {
    quinzelot_page_define_key(code, key, types_text ? 1 : 0, keypad_digit ? 1 : 0);
}

void console_write(std::string_view bytes) {
    quinzelot_page_console_write(bytes.data(), static_cast<int>(bytes.size()));
}

void program_ended(int exit_status) {
    quinzelot_page_program_ended(exit_status);
}

}  // namespace quinzelot::page
