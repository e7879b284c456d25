#pragma once

#include <SDL_render.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/host/frame_image.h"
#include "platform/sdl/picture_geometry.h"
#include "platform/sdl/picture_scaler.h"
#include "platform/sdl/surface_drawing.h"
#include "platform/seam/display.h"

namespace quinzelot {

// Draws display snapshots into the window: the picture at 4:3, scaled by the sharp or the
// nearest-pixel scaler, with black bars; the text screen's blinking driven by the wall clock.
// With SDL's software renderer it draws into the window's surface itself, only the rows that
// changed: SDL would scale the whole picture at every frame, which costs most of a millisecond a
// frame at 960 x 720 and several at full screen, while the moving gun changes two rows. With an
// accelerated renderer the nearest-pixel picture is the image scaled by the renderer; the sharp
// one is drawn the same way as on the surface, the changed rows into a texture of the picture's
// size, which the renderer copies as it is. Main thread only.
class ScreenPresenter {
  public:
    // `frame_drawn`, where given, sees the renderer each time a frame is drawn, before it is
    // presented.
    ScreenPresenter(SDL_Renderer* renderer, Scaling scaling, Scaler scaler,
                    std::function<void(SDL_Renderer*)> frame_drawn);
    ~ScreenPresenter();
    ScreenPresenter(const ScreenPresenter&) = delete;
    ScreenPresenter& operator=(const ScreenPresenter&) = delete;

    // `display` is the screen to show from now on; its pixels differ from those of the screen
    // shown before only in `changed_rows`, which alone are drawn again where the picture is
    // drawn by the presenter.
    void show(const Display& display, RowBand changed_rows);
    // The window's contents were lost or its size changed: the next present draws again.
    void invalidate() { m_redraw_needed = true; }
    // Draws the current screen as it looks at `now` and presents it (at the display's refresh
    // where the renderer waits for it), unless the window already shows exactly that. False when
    // the renderer fails.
    bool present(std::chrono::steady_clock::time_point now);
    // Where no new screen is shown meanwhile: the first time after `now` at which present() would
    // draw something, the text screen's next blink; nullopt when it would never.
    std::optional<std::chrono::steady_clock::time_point> next_change_after(
        std::chrono::steady_clock::time_point now) const;
    // Whether the last present() drew and presented a picture (rather than finding it shown).
    bool presented_last_time() const { return m_presented; }
    // The screen shown from now on.
    const Display& display() const { return m_display; }

  private:
    bool update_texture();
    // Draws the image's changed rows, or all of it, into the window's surface and shows them.
    bool present_on_surface();
    // Draws the image's changed rows, or all of it, into the picture-sized texture and shows it.
    bool present_drawn_texture();
    // Clears the window, copies the texture into `picture` and presents it.
    void show_texture(const Rect& picture);
    // A streaming texture of `size` in `format`: the one there is, or a new one. False when SDL
    // cannot make it.
    bool keep_texture(Size size, Uint32 format);
    void tell_frame_drawn();
    // Whether all of `picture` is to be drawn: it moved, the image's size changed, or the window
    // lost its contents.
    bool needs_whole_drawing(const Rect& picture) const;
    // The image's rows that differ from what `picture` shows, all of them where the whole is to
    // be drawn; nullopt where none does.
    std::optional<RowBand> rows_to_draw(const Rect& picture) const;
    // After a drawing of `rows`: the image and the picture are what the window shows.
    void drawn(const Rect& picture, RowBand rows);

    SDL_Renderer* m_renderer;
    std::function<void(SDL_Renderer*)> m_frame_drawn;
    Scaling m_scaling;
    PictureScaler m_scaler;
    SDL_Texture* m_texture = nullptr;
    Size m_texture_size;
    Display m_display;
    FrameImage m_image;
    // Whether the presenter scales the picture itself (SDL's software renderer, or the sharp
    // scaler), into the window's surface or into `m_drawn`, the texture's pixels.
    bool m_draws_on_surface = false;
    bool m_draws_itself = false;
    std::vector<std::uint32_t> m_drawn;
    // What the drawn picture shows, and where.
    std::vector<Rgb> m_picture_shows;
    Rect m_picture;
    bool m_image_current = false;
    // The image's rows drawn again since the window last showed it.
    RowBand m_rows_rendered;
    bool m_redraw_needed = true;
    bool m_presented = false;
    BlinkPhase m_phase_shown = BlinkPhase::visible;
};

// The blink phase of the text screen at `now`: about two blinks a second, as on the PC.
BlinkPhase blink_phase_at(std::chrono::steady_clock::time_point now);

}  // namespace quinzelot
