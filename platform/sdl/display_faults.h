#pragma once

#include <SDL_video.h>

#include <optional>
#include <string>

namespace quinzelot {

// Display faults that Xlib would end the process over with its own block of lines: an error
// about the window (destroyed from outside, as by `xdotool windowclose`) or the connection to
// the X server lost. While an object of this class lives, both are caught and kept, so that the
// window loop ends the game as if the window had been closed, its files are finished, and the
// caller reports the fault in one line. Without X11 (another video driver) it does nothing.
// Made before the window and gone after it, so that the errors its destruction brings are
// caught too.
class DisplayFaults {
  public:
    DisplayFaults();
    // Takes the connection of `window` (Xlib's own exit on its loss is turned off). SDL's second
    // connection keeps Xlib's exit: the window loop never has SDL write to it
    // (pushed_event_signal.h).
    void watch(SDL_Window* window);
    // Waits for the errors still on their way, then gives Xlib its handlers back unless a fault
    // came (SDL's own closing calls would meet it again).
    ~DisplayFaults();
    DisplayFaults(const DisplayFaults&) = delete;
    DisplayFaults& operator=(const DisplayFaults&) = delete;

    // What went wrong, once something did: "the window was destroyed from outside" or "the
    // connection to the X server was lost". Any thread.
    static std::optional<std::string> fault();

  private:
    // Xlib's handlers before, as bare function pointers (this header does without Xlib's).
    using Handler = void (*)();
    Handler m_previous_error_handler = nullptr;
    Handler m_previous_io_error_handler = nullptr;
    void* m_display = nullptr;
};

}  // namespace quinzelot
