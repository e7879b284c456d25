#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/host/sample_ring.h"
#include "platform/sdl/audio_pull.h"
#include "platform/sdl/window_notice.h"

namespace quinzelot {

// What the window's audio device did over a run.
struct AudioDeviceFigures {
    std::uint64_t takes = 0;
    std::uint64_t underruns = 0;
    std::uint64_t samples_missing = 0;
    // Samples the device takes at a time: its buffer, as SDL reports it.
    std::uint32_t buffer_samples = 0;
    // SDL's name of the audio driver ("pulseaudio", "alsa", "dummy", ...).
    std::string driver;
};

// The window's audio device: 48 kHz 16-bit mono as the synthesiser makes it (SDL converts for a
// device that wants another format), fed from a ring by SDL's audio thread. Opened and closed on
// the main thread; the game thread only pushes into the ring and reads the counters.
class AudioOutput {
  public:
    // The default device, paused; nullptr, after one warning line on stderr, when there is none.
    static std::unique_ptr<AudioOutput> open(const TellUser& tell_user = {});
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    SampleRing& ring() { return m_ring; }
    PullCounters& counters() { return m_counters; }
    // The samples of a take.
    std::size_t buffer_samples() const { return m_buffer_samples; }
    // The fill the game thread should hold the ring at: enough to bridge its own hiccups and
    // half a device buffer, which the device takes at once.
    std::size_t target_fill_samples() const;

    // The callback starts taking samples.
    void start();
    // The callback stops; when this returns it runs no more.
    void stop();
    AudioDeviceFigures figures() const;

  private:
    AudioOutput();
    static void take(void* self, std::uint8_t* stream, int bytes);

    std::uint32_t m_device = 0;
    std::uint32_t m_buffer_samples = 0;
    std::string m_driver;
    SampleRing m_ring;
    PullCounters m_counters;
};

}  // namespace quinzelot
