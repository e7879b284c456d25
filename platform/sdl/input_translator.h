#pragma once

#include <SDL_events.h>

#include "platform/sdl/input_queue.h"
#include "platform/sdl/picture_geometry.h"

namespace quinzelot {

// Turns the window's key, text and mouse events into PC key events and pointer states for the
// game. Keys that type text take their character from the host's text input, so the host's
// keyboard layout decides what they type; every other key press, and every release, goes by the
// key's place on the keyboard.
class InputTranslator {
  public:
    explicit InputTranslator(InputQueue& queue) : m_queue(queue) {}

    // One event of the window's queue; events of other kinds are ignored.
    void handle(const SDL_Event& event);
    // The picture now lies at `picture` in the renderer's pixels, of which a window of `points`
    // has `pixels`: the pointer is mapped anew.
    void picture_moved(Rect picture, Size points, Size pixels);

  private:
    void key_down(const SDL_KeyboardEvent& key);
    void key_up(const SDL_KeyboardEvent& key);
    void text_typed(const char* utf8);
    void pointer_at(int x, int y);
    void button_changed(const SDL_MouseButtonEvent& event);
    void push_pointer();

    InputQueue& m_queue;
    // Text input that follows a key press already passed on as a key (Alt+A, an arrow) is the
    // same keystroke again.
    bool m_text_is_keystroke_echo = false;
    Rect m_picture{0, 0, 1, 1};
    Size m_points{1, 1};
    Size m_pixels{1, 1};
    int m_pointer_x = 0;
    int m_pointer_y = 0;
    unsigned m_buttons = 0;
};

}  // namespace quinzelot
