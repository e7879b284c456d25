#include "platform/web/web_platform.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "platform/host/cp437.h"
#include "platform/host/pc_keyboard.h"
#include "platform/web/key_codes.h"
#include "platform/web/page_bridge.h"

namespace quinzelot {

namespace {

using namespace std::chrono_literals;

// How far machine time may run ahead of the page's clock before the program is suspended: the
// window's margins (platform/sdl/README.md), 1 ms while the game draws (its frames change) or
// sounds, 8 ms once it is still (GameActivity).
constexpr auto kMarginActive = 1ms;
constexpr auto kMarginStill = 8ms;
// The page's clock is read at most this often of machine time: a tenth of the margin, so that
// machine time runs little beyond it. Every reading is a call out to the page's script, which
// a game polling for a key makes about ten thousand times a second at the finer step.
constexpr MachineTime kClockCheckActiveClocks = kTimerHz / 10000;
constexpr MachineTime kClockCheckStillClocks = kTimerHz / 1250;
// However far behind the program runs, the browser gets the thread back this often, so that
// it draws, takes input and keeps the sound fed.
constexpr auto kLongestRun = 6ms;
// A frame ends this long before the page is expected to draw, so that it is there in time.
constexpr double kFrameLeadMs = 2.0;
// The text screen's blink: 16 frames on, 16 off at 70 frames a second.
constexpr MachineTime kBlinkHalfClocks = kTimerHz * 16 / 70;
// Sound is rendered at most every millisecond of machine time and handed over in pieces of at
// least 5 ms: every message to the audio worklet costs the main thread, and every millisecond
// of a piece is a millisecond more in the worklet's queue.
constexpr MachineTime kSoundStepClocks = kTimerHz / 1000;
constexpr std::size_t kSoundPieceSamples = SpeakerSynth::kSampleRateHz / 200;
// How long a waiting game may leave the sound's queue unfed while it sounds.
constexpr MachineTime kSoundFeedIntervalClocks = kTimerHz / 200;

std::optional<InputEvent> input_event_of(const page::Event& event) {
    switch (event.kind) {
        case page::EventKind::key: {
            if (event.a < 0 || event.a > static_cast<int>(PcKey::pause)) {
                return std::nullopt;
            }
            const auto key = static_cast<PcKey>(event.a);
            if (event.b == 0) {
                return key_release(key);
            }
            return key_press(key, Modifiers{.shift = (event.c & page::kShiftBit) != 0,
                                            .ctrl = (event.c & page::kCtrlBit) != 0,
                                            .alt = (event.c & page::kAltBit) != 0});
        }
        case page::EventKind::pointer:
            return MouseState{static_cast<std::int16_t>(std::clamp(event.a, 0, kPixelWidth - 1)),
                              static_cast<std::int16_t>(std::clamp(event.b, 0, kPixelHeight - 1)),
                              static_cast<std::uint16_t>(event.c & 7)};
        case page::EventKind::character: {
            // Characters that code page 437 lacks cannot be typed on the PC either.
            const std::optional<std::uint8_t> code =
                event.a > 0 ? unicode_to_cp437(static_cast<char32_t>(event.a)) : std::nullopt;
            if (!code || *code == 0) {
                return std::nullopt;
            }
            return character_press(*code);
        }
        case page::EventKind::none:
            break;
    }
    return std::nullopt;
}

BlinkPhase blink_phase_at(MachineTime now) {
    return (now / kBlinkHalfClocks) % 2 == 0 ? BlinkPhase::visible : BlinkPhase::hidden;
}

}  // namespace

WebPlatform::WebPlatform()
    : m_composer(frame_interval_at(60)),
      m_clock(Clock::now()),
      m_start_time_of_day_hundredths(local_time_of_day_hundredths()),
      m_last_suspend(Clock::now()),
      m_mixer(SpeakerModel::small_speaker) {
    for (const KeyCode& key : page_key_codes()) {
        page::define_key(key.code, static_cast<int>(key.key), types_text(key.key),
                         is_keypad_digit(key.key));
    }
}

void WebPlatform::attach_display(const Display& display) {
    m_display = &display;
}

void WebPlatform::advance(MachineTime now) {
    observe_display(now);
    if (now >= m_next_clock_check) {
        m_next_clock_check =
            now + (is_still(now) ? kClockCheckStillClocks : kClockCheckActiveClocks);
        keep_to_page_clock(now);
    }
    feed_sound(now);
}

void WebPlatform::keep_to_page_clock(MachineTime now) {
    const Clock::time_point wall = Clock::now();
    const Clock::time_point deadline = m_clock.wall_time_of(now);
    if (deadline - wall > margin_at(now)) {
        suspend_until(deadline);
        return;
    }
    m_clock.rebase_if_far_behind(now, wall);
    if (wall - m_last_suspend > kLongestRun) {
        suspend_until(wall);
    }
}

bool WebPlatform::is_still(MachineTime now) const {
    return m_activity.still_at(now);
}

MachineClock::Clock::duration WebPlatform::margin_at(MachineTime now) const {
    return is_still(now) ? kMarginStill : kMarginActive;
}

void WebPlatform::suspend_until(Clock::time_point until) {
    const double ms = std::chrono::duration<double, std::milli>(until - Clock::now()).count();
    page::suspend_for(std::max(0.0, ms));
    m_last_suspend = Clock::now();
}

MachineTime WebPlatform::wait(MachineTime now, MachineTime limit) {
    observe_display(now);
    // Come back when the game's timers are due, when a frame that may show something new ends,
    // and before the sound runs dry; a still screen waits for none of its frames.
    MachineTime target = limit;
    if (next_frame_may_differ(now)) {
        target = std::min(target, m_composer.unshown_until().value_or(limit));
    }
    if (!m_sound_ended) {
        target = std::min(target, now + kSoundFeedIntervalClocks);
    }
    if (m_display != nullptr && m_display->mode == ScreenMode::text) {
        // The text screen's cursor blinks: a frame at each change of its phase.
        target = std::min(target, (now / kBlinkHalfClocks + 1) * kBlinkHalfClocks);
    }
    target = std::max(now, target);
    // Within the margin machine time runs on without giving the thread back, as it does while
    // the game runs: a suspension costs the browser two tasks.
    const Clock::time_point until = m_clock.wall_time_of(target);
    if (until - Clock::now() <= margin_at(now)) {
        feed_sound(target);
        return target;
    }
    suspend_until(until);
    const MachineTime reached = std::clamp(m_clock.machine_time_at(Clock::now()), now, target);
    feed_sound(reached);
    return reached;
}

std::optional<InputEvent> WebPlatform::poll_input(MachineTime /*now*/) {
    page::Event queued;
    while (page::take_event(queued)) {
        if (std::optional<InputEvent> event = input_event_of(queued)) {
            return event;
        }
    }
    return std::nullopt;
}

void WebPlatform::speaker_note(MachineTime at, std::uint16_t divisor, std::uint16_t /*ticks*/) {
    m_activity.speaker_note();
    m_mixer.note(at, divisor);
}

void WebPlatform::speaker_off(MachineTime at) {
    m_activity.speaker_off(at);
    m_mixer.off(at);
}

void WebPlatform::bell(MachineTime at) {
    m_activity.bell(at);
    m_mixer.bell(at);
}

void WebPlatform::console_write(std::string_view bytes) {
    page::console_write(bytes);
}

void WebPlatform::observe_display(MachineTime now) {
    if (m_display == nullptr) {
        return;
    }
    if (!m_composer.observe(*m_display, now)) {
        return;
    }
    m_pixel_writes_at_frame_end_before = m_pixel_writes_at_frame_end;
    m_pixel_writes_at_frame_end = m_display->pixel_writes();
    if (m_composer.frame_changed()) {
        // The game counts as drawing only when what it draws shows: the gun drawn and erased in
        // the same place at every idle pass leaves the frames as they were.
        m_activity.frame_changed(now);
    }
    if (m_composer.frame_changed() || blink_changed(now)) {
        show_frame(now);
    }
    // The next frame ends just before the page's next animation frame, so that it shows the
    // newest input.
    const double lead_ms = page::next_draw_ms() - page::now_ms() - kFrameLeadMs;
    const MachineTime due = m_clock.machine_time_at(
        Clock::now() + std::chrono::duration_cast<Clock::duration>(
                           std::chrono::duration<double, std::milli>(lead_ms)));
    if (due > now) {
        m_composer.end_next_frame_at(due);
    }
}

bool WebPlatform::next_frame_may_differ(MachineTime now) const {
    if (m_display == nullptr) {
        return false;
    }
    // A frame shows the marks of the pixels written during its interval, and the one after it
    // the screen as it stands: only a write during the last frame's interval or since, or a
    // change of the text, the cursor or the mode, makes the next frame differ from the last.
    return m_shown.pixels.empty() ||
           m_display->pixel_writes() != m_pixel_writes_at_frame_end_before ||
           !m_composer.frame().shows_the_same_but_pixels_as(*m_display) || blink_changed(now);
}

bool WebPlatform::blink_changed(MachineTime now) const {
    return m_display->mode == ScreenMode::text && blink_phase_at(now) != m_shown_blink_phase;
}

void WebPlatform::show_frame(MachineTime now) {
    m_shown_blink_phase = blink_phase_at(now);
    render_display(m_composer.frame(), m_shown_blink_phase, m_rendered);
    // A changed frame may still be the picture shown: a change of the blink's phase with
    // nothing blinking, a pixel written in its own colour. The pictures are compared as bytes:
    // an element-wise comparison costs a tenth of the main thread at 60 frames a second in a
    // build for size.
    static_assert(sizeof(Rgb) == 3, "the pictures are packed RGB triples");
    if (m_rendered.width == m_shown.width && m_rendered.pixels.size() == m_shown.pixels.size() &&
        std::memcmp(m_rendered.pixels.data(), m_shown.pixels.data(),
                    m_rendered.pixels.size() * sizeof(Rgb)) == 0) {
        return;
    }
    std::swap(m_rendered, m_shown);
    page::show_picture(m_shown.pixels.data(), m_shown.width, m_shown.height);
}

void WebPlatform::feed_sound(MachineTime now) {
    if (now < m_next_sound_feed) {
        return;
    }
    m_next_sound_feed = now + kSoundStepClocks;
    // Rendered no further than the page's clock has come: sound made ahead of it would wait in
    // the queue and be heard that much late.
    m_sound_until = std::max(m_sound_until, std::min(now, m_clock.machine_time_at(Clock::now())));
    m_mixer.render_until(m_sound_until, m_samples);
    if (m_samples.size() < kSoundPieceSamples) {
        return;
    }
    // Silence is not handed over: every message to the worklet costs the main thread, and the
    // worklet plays silence once its queue has run out after the end of a sound.
    const bool silent =
        page::sound_muted() || std::all_of(m_samples.begin(), m_samples.end(),
                                           [](std::int16_t sample) { return sample == 0; });
    if (page::sound_running() && !(silent && m_sound_ended)) {
        if (silent) {
            page::end_sound();
        } else {
            page::play_samples(m_samples.data(), m_samples.size());
        }
    }
    m_sound_ended = silent;
    m_samples.clear();
}

}  // namespace quinzelot
