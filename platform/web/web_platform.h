#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/host/frame_composer.h"
#include "platform/host/frame_image.h"
#include "platform/host/game_activity.h"
#include "platform/host/machine_clock.h"
#include "platform/host/sound_mixer.h"
#include "platform/seam/platform.h"

namespace quinzelot {

// The platform of the browser page: machine time locked to the page's clock as in the window,
// the program suspended (and the browser given the thread) whenever it runs ahead of that clock
// or waits, input from the page's queue, each composed frame handed to the page to draw at its
// next animation frame, and the sound rendered up to the page's clock for its audio worklet.
class WebPlatform final : public Platform {
  public:
    WebPlatform();

    void attach_display(const Display& display) override;
    std::uint32_t start_time_of_day_hundredths() const override {
        return m_start_time_of_day_hundredths;
    }
    void advance(MachineTime now) override;
    MachineTime wait(MachineTime now, MachineTime limit) override;
    std::optional<InputEvent> poll_input(MachineTime now) override;
    void speaker_note(MachineTime at, std::uint16_t divisor, std::uint16_t ticks) override;
    void speaker_off(MachineTime at) override;
    void bell(MachineTime at) override;
    void console_write(std::string_view bytes) override;
    bool console_is_interactive() const override { return true; }

  private:
    using Clock = MachineClock::Clock;

    void keep_to_page_clock(MachineTime now);
    // Whether the game has neither drawn nor sounded for a while at `now`.
    bool is_still(MachineTime now) const;
    // How far machine time may run ahead of the page's clock at `now`.
    Clock::duration margin_at(MachineTime now) const;
    // Gives the browser the thread until `until`, or until input comes.
    void suspend_until(Clock::time_point until);
    void observe_display(MachineTime now);
    // Whether the frame under way may show something the last frame did not.
    bool next_frame_may_differ(MachineTime now) const;
    // Whether the text screen's blink has changed its phase since the picture last shown.
    bool blink_changed(MachineTime now) const;
    void show_frame(MachineTime now);
    void feed_sound(MachineTime now);

    FrameComposer m_composer;
    MachineClock m_clock;
    std::uint32_t m_start_time_of_day_hundredths;
    const Display* m_display = nullptr;
    Clock::time_point m_last_suspend;
    MachineTime m_next_clock_check = 0;
    // Whether the game counts as still, for its margin.
    GameActivity m_activity;
    // The pixel screen's count of writes when the last frame ended, and the frame before it.
    std::uint64_t m_pixel_writes_at_frame_end = 0;
    std::uint64_t m_pixel_writes_at_frame_end_before = 0;
    BlinkPhase m_shown_blink_phase = BlinkPhase::visible;
    // The picture the page shows, and the next one.
    FrameImage m_shown;
    FrameImage m_rendered;
    SoundMixer m_mixer;
    MachineTime m_sound_until = 0;
    // Whether the worklet was told that the sound has ended (and silence follows).
    bool m_sound_ended = true;
    std::vector<std::int16_t> m_samples;
    MachineTime m_next_sound_feed = 0;
};

}  // namespace quinzelot
