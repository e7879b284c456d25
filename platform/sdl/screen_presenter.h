#pragma once

#include <SDL_render.h>

#include <chrono>

#include "platform/display.h"
#include "platform/frame_image.h"
#include "platform/sdl/picture_geometry.h"

namespace quinzelot {

// Draws display snapshots into the window: the picture at 4:3 with nearest-pixel scaling and
// black bars, the text screen's blinking driven by the wall clock. Main thread only.
class ScreenPresenter {
  public:
    ScreenPresenter(SDL_Renderer* renderer, Scaling scaling)
        : m_renderer(renderer), m_scaling(scaling) {}
    ~ScreenPresenter();
    ScreenPresenter(const ScreenPresenter&) = delete;
    ScreenPresenter& operator=(const ScreenPresenter&) = delete;

    // `display` is the screen to show from now on.
    void show(const Display& display);
    // The window's contents were lost or its size changed: the next present draws again.
    void invalidate() { m_redraw_needed = true; }
    // Draws the current screen as it looks at `now` and presents it (at the display's refresh
    // where the renderer waits for it), unless the window already shows exactly that. False when
    // the renderer fails.
    bool present(std::chrono::steady_clock::time_point now);
    // Whether the last present() drew and presented a picture (rather than finding it shown).
    bool presented_last_time() const { return m_presented; }
    // The screen shown from now on.
    const Display& display() const { return m_display; }

  private:
    bool update_texture(BlinkPhase phase);

    SDL_Renderer* m_renderer;
    Scaling m_scaling;
    SDL_Texture* m_texture = nullptr;
    Size m_texture_size;
    Display m_display;
    FrameImage m_image;
    bool m_image_current = false;
    bool m_redraw_needed = true;
    bool m_presented = false;
    BlinkPhase m_phase_shown = BlinkPhase::visible;
};

// The blink phase of the text screen at `now`: about two blinks a second, as on the PC.
BlinkPhase blink_phase_at(std::chrono::steady_clock::time_point now);

}  // namespace quinzelot
