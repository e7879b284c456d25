#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/seam/display.h"

namespace quinzelot::page {

// What the page's script calls the program through and what it hands it: the only way between
// the C++ and the page. The page queues its input; the program takes it when it asks, so the
// script never calls into the program while it is suspended.
//
// The page's script shares the constants below (the event kinds, the modifier bits, the
// recording's path): tools/assemble-page.mjs reads them from this file into the page by their
// names, so each is a plain literal.

enum class EventKind : int { none = 0, key = 1, pointer = 2, character = 3 };
// Modifier bits of a key event.
inline constexpr int kShiftBit = 1;
inline constexpr int kCtrlBit = 2;
inline constexpr int kAltBit = 4;

// One event of the page's queue. key: a = PcKey, b = 1 down / 0 up, c = modifier bits;
// pointer: a, b = the game's pixel, c = button bits; character: a = the Unicode code point typed.
struct Event {
    EventKind kind = EventKind::none;
    int a = 0;
    int b = 0;
    int c = 0;
};

// The page's clock, in milliseconds.
double now_ms();
// Suspends the program and gives the browser the thread until `ms` milliseconds have passed or
// input comes; 0 gives it back for one turn only.
void suspend_for(double ms);
// Takes the oldest queued event; false when there is none.
bool take_event(Event& out);
// The page clock's time at which the next picture is expected to be drawn.
double next_draw_ms();
// Hands over the picture to draw at the next animation frame: `width` x `height` RGB triples.
void show_picture(const Rgb* pixels, int width, int height);

// Whether the page's sound runs (it starts on the player's first gesture) and whether the
// player muted it.
bool sound_running();
bool sound_muted();
// Samples of 48 kHz for the sound's queue.
void play_samples(const std::int16_t* samples, std::size_t count);
// Silence follows the samples queued: the queue running out is no underrun.
void end_sound();

// Tells the page its keys: KeyboardEvent.code `code` is the PC key `key`.
void define_key(const char* code, int key, bool types_text, bool keypad_digit);
// Where the session's recording is written, in the page's memory; the page reads it from there
// for its download.
inline constexpr const char* kRecordingPath = "/session.txt";
// Bytes the program writes on its console.
void console_write(std::string_view bytes);
// The program has ended with `exit_status`.
void program_ended(int exit_status);

}  // namespace quinzelot::page
