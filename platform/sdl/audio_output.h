#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "platform/host/sample_ring.h"
#include "platform/sdl/audio_device_demand.h"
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
    // Times the device was closed during a long rest, and opened again for the next sound.
    std::uint64_t closes = 0;
    std::uint64_t reopens = 0;
};

// The window's audio device: 48 kHz 16-bit mono as the synthesiser makes it (SDL converts for a
// device that wants another format), fed from a ring by SDL's audio thread. Opened first on the
// main thread; once started, a keeper thread of its own closes it while the sound rests for long
// and opens it again for the next sound (`AudioDeviceDemand`). The game thread only pushes into
// the ring, tells the demand, and reads the counters.
class AudioOutput {
  public:
    // The default device, paused; nullptr, after one warning line on stderr, when there is none.
    // It closes after `rest_before_close` of rest.
    static std::unique_ptr<AudioOutput> open(
        const TellUser& tell_user = {},
        std::chrono::nanoseconds rest_before_close = AudioDeviceDemand::kRestBeforeClose);
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    SampleRing& ring() { return m_ring; }
    PullCounters& counters() { return m_counters; }
    AudioDeviceDemand& demand() { return m_demand; }
    // The samples of a take.
    std::size_t buffer_samples() const { return m_buffer_samples; }
    // The fill the game thread should hold the ring at: enough to bridge its own hiccups and
    // half a device buffer, which the device takes at once.
    std::size_t target_fill_samples() const;

    // The callback starts taking samples, and the keeper starts.
    void start();
    // The keeper and the callback stop; when this returns the callback runs no more.
    void stop();
    AudioDeviceFigures figures() const;

  private:
    AudioOutput(const TellUser& tell_user, std::chrono::nanoseconds rest_before_close);
    struct OpenedDevice {
        // 0 when it could not be opened.
        std::uint32_t device;
        std::uint32_t buffer_samples;
    };
    // The default device, paused, in the synthesiser's format.
    OpenedDevice open_device();
    void keep_device();
    void close_for_rest();
    void open_for_sound();
    static void take(void* self, std::uint8_t* stream, int bytes);

    TellUser m_tell_user;
    // Only the keeper touches it once it has started.
    std::uint32_t m_device = 0;
    std::uint32_t m_buffer_samples = 0;
    std::string m_driver;
    SampleRing m_ring;
    PullCounters m_counters;
    AudioDeviceDemand m_demand;
    std::atomic<std::uint64_t> m_closes = 0;
    std::atomic<std::uint64_t> m_reopens = 0;
    std::thread m_keeper;
};

}  // namespace quinzelot
