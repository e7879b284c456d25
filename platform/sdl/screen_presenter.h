#pragma once

#include <SDL_render.h>

#include <chrono>
#include <vector>

#include "platform/host/frame_image.h"
#include "platform/sdl/picture_geometry.h"
#include "platform/seam/display.h"

namespace quinzelot {

// Draws display snapshots into the window: the picture at 4:3 with nearest-pixel scaling and
// black bars, the text screen's blinking driven by the wall clock. With SDL's software renderer
// it draws into the window's surface itself, only the rows that changed: SDL would scale the
// whole picture at every frame, which costs most of a millisecond a frame at 960 x 720 and
// several at full screen, while the moving gun changes two rows. Main thread only.
class ScreenPresenter {
  public:
    ScreenPresenter(SDL_Renderer* renderer, Scaling scaling);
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
    bool update_texture();
    // Draws the image's changed rows, or all of it, into the window's surface and shows them.
    bool present_on_surface();

    SDL_Renderer* m_renderer;
    Scaling m_scaling;
    SDL_Texture* m_texture = nullptr;
    Size m_texture_size;
    Display m_display;
    FrameImage m_image;
    // Drawing into the window's surface: what it shows, and where.
    bool m_draws_on_surface = false;
    std::vector<Rgb> m_surface_shows;
    Rect m_surface_picture;
    bool m_image_current = false;
    bool m_redraw_needed = true;
    bool m_presented = false;
    BlinkPhase m_phase_shown = BlinkPhase::visible;
};

// The blink phase of the text screen at `now`: about two blinks a second, as on the PC.
BlinkPhase blink_phase_at(std::chrono::steady_clock::time_point now);

}  // namespace quinzelot
