#pragma once

#include <atomic>
#include <optional>

#include "platform/platform.h"
#include "platform/sdl/audio_feed.h"
#include "platform/sdl/frame_composer.h"
#include "platform/sdl/input_queue.h"
#include "platform/sdl/machine_clock.h"

namespace quinzelot {

// The platform the game thread sees while a window runs: machine time locked to the wall clock,
// input from the window's queue, display snapshots for the window's frames. Every call comes from
// the game thread; the main thread reaches it only through the queue and the shared frame.
class WindowPlatform final : public Platform {
  public:
    // Machine time 0 is now. Snapshots go to `frames`, one per `frame_interval` at most.
    WindowPlatform(InputQueue& input, SharedFrame& frames, MachineTime frame_interval);

    void attach_display(const Display& display) override;
    std::uint32_t start_time_of_day() const override { return m_start_time_of_day; }
    void advance(MachineTime now) override;
    MachineTime wait(MachineTime now, MachineTime limit) override;
    std::optional<InputEvent> poll_input(MachineTime now) override;
    void speaker_note(MachineTime at, std::uint16_t divisor, std::uint16_t ticks) override;
    void speaker_off(MachineTime at) override;
    void bell(MachineTime at) override;
    void console_write(std::string_view bytes) override;
    bool console_is_interactive() const override { return true; }

    // Before the run: the sound goes into `ring`, held at `target_fill_samples`. Without it the
    // window is silent.
    void attach_audio(SampleRing& ring, std::size_t target_fill_samples);
    // Any thread: silences the sound from now on, or lets it be heard again.
    void set_muted(bool muted) { m_muted.store(muted, std::memory_order_relaxed); }
    bool muted() const { return m_muted.load(std::memory_order_relaxed); }
    // What the sound's feed did, if there was sound.
    std::optional<AudioFeedFigures> audio_figures() const;

  private:
    void feed_audio(MachineTime now);
    // Throws HostStop the first time a call finds that the host ends the run.
    void stop_if_requested();
    void observe_display(MachineTime now);

    InputQueue& m_input;
    FrameComposer m_composer;
    MachineClock m_clock;
    std::uint32_t m_start_time_of_day;
    const Display* m_display = nullptr;
    MachineTime m_now = 0;
    bool m_stopped = false;
    std::optional<AudioFeed> m_audio;
    std::atomic<bool> m_muted = false;
};

}  // namespace quinzelot
