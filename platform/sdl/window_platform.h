#pragma once

#include <optional>

#include "platform/host/clip_capture.h"
#include "platform/host/frame_composer.h"
#include "platform/host/game_activity.h"
#include "platform/host/machine_clock.h"
#include "platform/sdl/audio_feed.h"
#include "platform/sdl/audio_output.h"
#include "platform/sdl/input_queue.h"
#include "platform/sdl/mute_switch.h"
#include "platform/sdl/shared_frame.h"
#include "platform/seam/platform.h"

namespace quinzelot {

// The platform the game thread sees while a window runs: machine time locked to the wall clock,
// input from the window's queue, composed frames for the window to present. Every call comes from
// the game thread; the main thread reaches it only through the queue and the shared frame.
class WindowPlatform final : public Platform {
  public:
    // Machine time 0 is now. Frames go to `frames`, one per `frame_interval` unless the main
    // thread asks for them at other times.
    WindowPlatform(InputQueue& input, SharedFrame& frames, MachineTime frame_interval);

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

    // The player's mute switch: the window flips it, the sound output reads it.
    MuteSwitch& mute_switch() { return m_mute; }

    // Before the run: the sound goes to `output`. Without it the window is silent.
    void attach_audio(AudioOutput& output);
    // Before the run: every frame and every change of the loudspeaker go to `capture` as well.
    void attach_capture(ClipCapture& capture) { m_capture = &capture; }
    // What the sound's feed did, if there was sound.
    std::optional<AudioFeedFigures> audio_figures() const;

  private:
    // Sleeps while machine time is ahead of the wall clock; lets it catch up when far behind.
    void keep_to_wall_clock(MachineTime now);
    // How far ahead of `wall` machine time may run at `now` before the game thread sleeps.
    MachineClock::Clock::duration sleep_threshold(MachineTime now,
                                                  MachineClock::Clock::time_point wall) const;
    void feed_audio(MachineTime now);
    // Throws HostStop the first time a call finds that the host ends the run.
    void stop_if_requested();
    // The window's coming present, if it asked for a new one.
    void take_new_present_time();
    void observe_display(MachineTime now);
    // Input was taken at `now`: where the frame of the window's coming present has ended already
    // (the game runs ahead of the wall clock) but its due time has not come, a short frame ends as
    // soon as the game has answered, so that the present shows the answer a refresh earlier.
    void answer_in_coming_frame(MachineTime now);

    InputQueue& m_input;
    SharedFrame& m_frames;
    FrameComposer m_composer;
    MachineClock m_clock;
    std::uint32_t m_start_time_of_day_hundredths;
    const Display* m_display = nullptr;
    MachineTime m_now = 0;
    bool m_stopped = false;
    MuteSwitch m_mute;
    std::optional<AudioFeed> m_audio;
    ClipCapture* m_capture = nullptr;
    MachineTime m_next_feed = 0;
    MachineTime m_next_clock_check = 0;
    // Whether the game counts as still (see keep_to_wall_clock).
    GameActivity m_activity;
    // The wall time by which the window wants the frame of its coming present, and the machine
    // time at which that frame ends; the machine time is never again once input was answered.
    MachineClock::Clock::time_point m_present_frame_due{};
    MachineTime m_present_frame_end = 0;
    // The end of the short frame that answers input: the game does not sleep before it.
    MachineTime m_answer_frame_end = 0;
    // When the last frame ended is shown, and while a short frame is under way, when it is: at
    // the present of the frame before it, in that frame's place.
    MachineTime m_last_frame_shown_at = 0;
    std::optional<MachineTime> m_answer_shown_at;
};

}  // namespace quinzelot
