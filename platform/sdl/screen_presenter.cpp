/*
 * Turns display snapshots into what the window shows, in two stages. show() stores a snapshot and,
 * where the presenter scales by itself, may render changed pixel rows at once; present() renders
 * what is stale or has blinked into m_image, then goes one of three ways: the window's surface, a
 * picture-sized texture, or an image-sized texture that the renderer stretches. m_rows_rendered
 * carries the touched rows from one stage to the next, and the two self-drawing ways compare them
 * with m_picture_shows to leave out rows that look the same.
 */
#include "platform/sdl/screen_presenter.h"

#include <utility>

#include <algorithm>

#include "platform/sdl/surface_drawing.h"

namespace quinzelot {

namespace {

// The PC's text blink: 16 frames on, 16 off at 70 frames a second.
constexpr std::chrono::microseconds kBlinkHalfPeriod{16 * 1'000'000 / 70};

static_assert(sizeof(Rgb) == 3, "the texture takes the image's pixels as packed RGB triples");

bool same_cells(const Display& a, const Display& b) {
    return std::ranges::equal(a.cells, b.cells, [](const TextCell& x, const TextCell& y) {
        return x.code == y.code && x.attribute == y.attribute;
    });
}

bool same_cursor(const TextCursor& a, const TextCursor& b) {
    return a.visible == b.visible && a.shape == b.shape && a.row == b.row && a.column == b.column;
}

// Whether two snapshots make the same picture; most snapshots of a waiting game do.
bool same_picture(const Display& a, const Display& b) {
    // Only what the mode puts on the screen is compared: a text cell that changes behind the pixel
    // screen doesn't count.
    if (a.mode != b.mode) {
        return false;
    }
    if (a.mode == ScreenMode::pixels) {
        return a.pixel_screen() == b.pixel_screen();
    }
    return a.text_columns == b.text_columns && a.text_rows == b.text_rows && same_cells(a, b) &&
           same_cursor(a.cursor, b.cursor);
}

SurfacePixels pixels_of(SDL_Surface& surface) {
    const SDL_PixelFormat& format = *surface.format;
    // SDL gives the pitch in bytes, SurfacePixels wants it in pixels; dividing by 4 holds only for
    // the 4-byte formats that present_on_surface() lets through.
    return {static_cast<std::uint32_t*>(surface.pixels), surface.pitch / 4,
            PixelLayout{format.Rshift, format.Gshift, format.Bshift, format.Rloss, format.Gloss,
                        format.Bloss, format.Amask}};
}

}  // namespace

BlinkPhase blink_phase_at(std::chrono::steady_clock::time_point now) {
    // Counts whole half periods of 228571 µs since the clock's epoch: 500000 µs holds 2, even and
    // so visible; 700000 µs holds 3, so hidden.
    const auto halves = now.time_since_epoch() / kBlinkHalfPeriod;
    return halves % 2 == 0 ? BlinkPhase::visible : BlinkPhase::hidden;
}

ScreenPresenter::ScreenPresenter(SDL_Renderer* renderer, Scaling scaling, Scaler scaler,
                                 std::function<void(SDL_Renderer*)> frame_drawn)
    : m_renderer(renderer),
      m_frame_drawn(std::move(frame_drawn)),
      m_scaling(scaling),
      m_scaler(scaler) {
    SDL_RendererInfo info{};
    m_draws_on_surface =
        SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    m_draws_itself = m_draws_on_surface || scaler == Scaler::sharp;
}

ScreenPresenter::~ScreenPresenter() {
    // The renderer isn't owned here but must still exist now, since SDL frees a renderer's
    // textures along with it.
    if (m_texture != nullptr) {
        SDL_DestroyTexture(m_texture);
    }
}

void ScreenPresenter::show(const Display& display, RowBand changed_rows) {
    // Both screens must be pixels, because `changed_rows` says nothing of a change of mode or of
    // text cells.
    const bool pixels_throughout =
        display.mode == ScreenMode::pixels && m_display.mode == ScreenMode::pixels;
    if (m_image_current && pixels_throughout && m_draws_itself) {
        copy_rows(display, changed_rows, m_display);
        render_pixel_rows(m_display, changed_rows, m_image);
        // United rather than replaced: several snapshots may arrive before the next present(), and
        // the rows of each must reach the window.
        m_rows_rendered = united(m_rows_rendered, changed_rows);
        return;
    }
    if (m_image_current && same_picture(display, m_display)) {
        return;
    }
    // Only stored here; present() renders it, so a snapshot replaced before then costs no
    // rendering.
    m_display = display;
    m_image_current = false;
}

std::optional<std::chrono::steady_clock::time_point> ScreenPresenter::next_change_after(
    std::chrono::steady_clock::time_point now) const {
    // Work is already waiting, so the next change is due at once.
    if (!m_image_current || m_redraw_needed || !m_rows_rendered.empty()) {
        return now;
    }
    if (m_display.mode != ScreenMode::text || blinking_rows(m_display).empty()) {
        return std::nullopt;
    }
    // The start of the next half period: at 500000 µs, 2 + 1 = 3 half periods give 685713 µs, the
    // moment blink_phase_at() changes its answer.
    const auto halves = now.time_since_epoch() / kBlinkHalfPeriod + 1;
    return std::chrono::steady_clock::time_point(
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(halves * kBlinkHalfPeriod));
}

bool ScreenPresenter::present(std::chrono::steady_clock::time_point now) {
    const BlinkPhase phase = blink_phase_at(now);
    // Only the text screen blinks; the pixel screen's image changes with a new snapshot alone.
    const bool blinked = m_display.mode == ScreenMode::text && phase != m_phase_shown;
    // Cleared first, so that the early return and the failures below report no presented frame.
    m_presented = false;
    if (m_image_current && !blinked && !m_redraw_needed && m_rows_rendered.empty()) {
        return true;
    }
    if (m_image_current && blinked && m_draws_itself) {
        // Only the blinking cells and the cursor change with the phase.
        const RowBand rows = blinking_rows(m_display);
        render_text_rows(m_display, phase, rows, m_image);
        m_rows_rendered = united(m_rows_rendered, rows);
        m_phase_shown = phase;
    } else if (!m_image_current || blinked) {
        render_display(m_display, phase, m_image);
        // The whole image counts as rendered, but rows_to_draw() may still narrow this to the rows
        // that differ from the window's picture.
        m_rows_rendered = RowBand{0, m_image.height};
        m_image_current = true;
        m_phase_shown = phase;
        // Where the renderer scales, the texture holds the image itself and must follow each new
        // rendering; the self-drawing ways fill their target later.
        if (!m_draws_itself && !update_texture()) {
            return false;
        }
    }
    if (m_draws_on_surface) {
        return present_on_surface();
    }
    if (m_draws_itself) {
        return present_drawn_texture();
    }
    int output_width = 0;
    int output_height = 0;
    if (SDL_GetRendererOutputSize(m_renderer, &output_width, &output_height) != 0) {
        return false;
    }
    show_texture(picture_rect(Size{output_width, output_height}, m_scaling, m_texture_size));
    m_redraw_needed = false;
    // This way always copies the whole texture, so the rows serve only as a sign of pending work
    // and are cleared once shown.
    m_rows_rendered = {};
    m_presented = true;
    return true;
}

bool ScreenPresenter::present_on_surface() {
    SDL_Window* window = SDL_RenderGetWindow(m_renderer);
    // Asked for at each frame, because SDL invalidates the window's surface when the window is
    // resized.
    SDL_Surface* surface = window == nullptr ? nullptr : SDL_GetWindowSurface(window);
    if (surface == nullptr || surface->format->BytesPerPixel != 4) {
        return false;
    }
    const Rect picture =
        picture_rect(Size{surface->w, surface->h}, m_scaling, Size{m_image.width, m_image.height});
    // Where this is true, rows_to_draw() returns the full band, so the black fill below is always
    // followed by a drawing of the whole picture.
    const bool whole = needs_whole_drawing(picture);
    const std::optional<RowBand> band = rows_to_draw(picture);
    if (band) {
        if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) {
            return false;
        }
        if (whole) {
            SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
        }
        const Rect drawn = m_scaler.draw_rows(pixels_of(*surface), m_image, picture, *band);
        if (SDL_MUSTLOCK(surface)) {
            SDL_UnlockSurface(surface);
        }
        // Called after the drawing and the unlocking, but before the window is updated.
        tell_frame_drawn();
        const SDL_Rect written{drawn.x, drawn.y, drawn.width, drawn.height};
        // The black bars change only with a whole drawing; otherwise the rectangle that the scaler
        // wrote is enough.
        const int shown = whole ? SDL_UpdateWindowSurface(window)
                                : SDL_UpdateWindowSurfaceRects(window, &written, 1);
        if (shown != 0) {
            return false;
        }
    }
    // Without a band no row is copied, but the pending rows are cleared, so the next present() can
    // return early.
    drawn(picture, band.value_or(RowBand{}));
    return true;
}

bool ScreenPresenter::present_drawn_texture() {
    int output_width = 0;
    int output_height = 0;
    if (SDL_GetRendererOutputSize(m_renderer, &output_width, &output_height) != 0) {
        return false;
    }
    const Rect picture = picture_rect(Size{output_width, output_height}, m_scaling,
                                      Size{m_image.width, m_image.height});
    const Size size{picture.width, picture.height};
    // Worked out before keep_texture(), which sets m_texture_size to the new size.
    const bool new_size = m_texture == nullptr || size != m_texture_size;
    if (!keep_texture(size, SDL_PIXELFORMAT_ARGB8888)) {
        return false;
    }
    if (new_size) {
        m_drawn.assign(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height),
                       0);
        // A new texture has no usable contents, so rows_to_draw() must give all rows even if the
        // image didn't change.
        m_redraw_needed = true;
    }
    const std::optional<RowBand> band = rows_to_draw(picture);
    if (band) {
        // Drawn at the texture's origin; the renderer puts it in its place.
        const SurfacePixels pixels{m_drawn.data(), size.width, PixelLayout{.opaque = 0xFF000000u}};
        const Rect drawn =
            m_scaler.draw_rows(pixels, m_image, Rect{0, 0, size.width, size.height}, *band);
        const SDL_Rect rows{0, drawn.y, drawn.width, drawn.height};
        // A band may yield no output rows, and then nothing is uploaded. Otherwise the source
        // pointer starts at the first drawn row: with y = 10 and a width of 960, at pixel 9600.
        if (drawn.height > 0 &&
            SDL_UpdateTexture(
                m_texture, &rows,
                &m_drawn[static_cast<std::size_t>(drawn.y) * static_cast<std::size_t>(size.width)],
                size.width * static_cast<int>(sizeof(std::uint32_t))) != 0) {
            return false;
        }
    }
    show_texture(picture);
    drawn(picture, band.value_or(RowBand{}));
    return true;
}

void ScreenPresenter::show_texture(const Rect& picture) {
    const SDL_Rect target{picture.x, picture.y, picture.width, picture.height};
    SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
    // SDL doesn't promise that the back buffer survives a present, so the bars are cleared and the
    // whole texture copied each time.
    SDL_RenderClear(m_renderer);
    SDL_RenderCopy(m_renderer, m_texture, nullptr, &target);
    tell_frame_drawn();
    SDL_RenderPresent(m_renderer);
}

bool ScreenPresenter::keep_texture(Size size, Uint32 format) {
    // The format isn't compared: m_draws_itself is fixed at construction, so one presenter only
    // ever asks for one format.
    if (m_texture != nullptr && size == m_texture_size) {
        return true;
    }
    if (m_texture != nullptr) {
        SDL_DestroyTexture(m_texture);
    }
    m_texture =
        SDL_CreateTexture(m_renderer, format, SDL_TEXTUREACCESS_STREAMING, size.width, size.height);
    if (m_texture == nullptr) {
        return false;
    }
    // Keeps hard pixel edges where the renderer stretches an image-sized texture.
    SDL_SetTextureScaleMode(m_texture, SDL_ScaleModeNearest);
    m_texture_size = size;
    return true;
}

bool ScreenPresenter::needs_whole_drawing(const Rect& picture) const {
    // The size check also covers the first drawing, when m_picture_shows is still empty.
    return m_redraw_needed || picture != m_picture ||
           m_picture_shows.size() != m_image.pixels.size();
}

std::optional<RowBand> ScreenPresenter::rows_to_draw(const Rect& picture) const {
    if (needs_whole_drawing(picture)) {
        return RowBand{0, m_image.height};
    }
    // Rows outside m_rows_rendered weren't touched since the last drawing, so they need no
    // comparison.
    return changed_rows(m_image, m_picture_shows, m_rows_rendered);
}

void ScreenPresenter::drawn(const Rect& picture, RowBand rows) {
    // Copying the drawn rows is enough, because the other rendered rows were found equal. After a
    // change of size the whole image is taken over.
    if (m_picture_shows.size() == m_image.pixels.size()) {
        const auto width = static_cast<std::ptrdiff_t>(m_image.width);
        std::copy(m_image.pixels.begin() + rows.first * width,
                  m_image.pixels.begin() + rows.end * width,
                  m_picture_shows.begin() + rows.first * width);
    } else {
        m_picture_shows = m_image.pixels;
    }
    m_rows_rendered = {};
    m_picture = picture;
    m_redraw_needed = false;
    m_presented = true;
}

bool ScreenPresenter::update_texture() {
    const Size size{m_image.width, m_image.height};
    if (!keep_texture(size, SDL_PIXELFORMAT_RGB24)) {
        return false;
    }
    // The pitch is in bytes: 3 for each pixel, with no padding between rows.
    return SDL_UpdateTexture(m_texture, nullptr, m_image.pixels.data(),
                             size.width * static_cast<int>(sizeof(Rgb))) == 0;
}

void ScreenPresenter::tell_frame_drawn() {
    if (m_frame_drawn) {
        m_frame_drawn(m_renderer);
    }
}

}  // namespace quinzelot
