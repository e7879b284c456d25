#include "platform/sdl/audio_output.h"

#include <SDL.h>
#include <pthread.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <span>

#include "platform/sdl/quiet_stderr.h"

namespace quinzelot {
namespace {

constexpr int kSampleRateHz = 48000;
// 5 ms a take: small enough for the latency, large enough for a desktop's audio server.
constexpr Uint16 kBufferSamples = 240;
// What the game thread keeps in hand beyond the half buffer the device takes at once: its
// scheduling hiccups and its pacing sleeps, which are a millisecond or two.
constexpr std::size_t kSafetySamples = 320;
// 170 ms: room for a stall of the device without losing the sound behind it.
constexpr std::size_t kRingSamples = 8192;

std::string cannot_open_line() {
    return std::string("no sound: cannot open the audio device (") + SDL_GetError() + ")";
}

}  // namespace

AudioOutput::AudioOutput(const TellUser& tell_user, std::chrono::nanoseconds rest_before_close)
    : m_tell_user(tell_user),
      m_ring(kRingSamples),
      m_demand(steady_clock_ns(), rest_before_close) {}

std::unique_ptr<AudioOutput> AudioOutput::open(const TellUser& tell_user,
                                               std::chrono::nanoseconds rest_before_close) {
    std::optional<QuietStderr> quiet(std::in_place);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        quiet.reset();
        remark(tell_user, std::string("no sound: no audio system (") + SDL_GetError() + ")");
        return nullptr;
    }
    // From here on its destructor ends SDL's audio again.
    std::unique_ptr<AudioOutput> output(new AudioOutput(tell_user, rest_before_close));
    const OpenedDevice opened = output->open_device();
    quiet.reset();
    if (opened.device == 0) {
        remark(tell_user, cannot_open_line());
        return nullptr;
    }
    output->m_device = opened.device;
    output->m_buffer_samples = opened.buffer_samples;
    const char* driver = SDL_GetCurrentAudioDriver();
    output->m_driver = driver == nullptr ? "" : driver;
    return output;
}

AudioOutput::~AudioOutput() {
    stop();
    if (m_device != 0) {
        SDL_CloseAudioDevice(m_device);
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

AudioOutput::OpenedDevice AudioOutput::open_device() {
    SDL_AudioSpec wanted{};
    wanted.freq = kSampleRateHz;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = kBufferSamples;
    wanted.callback = &AudioOutput::take;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts to whatever the device wants, so the callback always sees
    // the synthesiser's own format and buffer size.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    return {device, obtained.samples};
}

std::size_t AudioOutput::target_fill_samples() const {
    return m_buffer_samples / 2 + kSafetySamples;
}

void AudioOutput::start() {
    SDL_PauseAudioDevice(m_device, 0);
    m_keeper = std::thread(&AudioOutput::keep_device, this);
}

void AudioOutput::stop() {
    if (!m_keeper.joinable()) {
        return;
    }
    m_demand.stop();
    m_keeper.join();
    if (m_device != 0) {
        // Pausing waits for a callback under way to finish.
        SDL_PauseAudioDevice(m_device, 1);
    }
}

void AudioOutput::keep_device() {
    // Named, so that the process's threads can be told apart when measured.
    pthread_setname_np(pthread_self(), "audio keeper");
    for (;;) {
        switch (m_demand.wait_for_action()) {
            case AudioDeviceDemand::Action::close:
                close_for_rest();
                break;
            case AudioDeviceDemand::Action::open:
                open_for_sound();
                break;
            case AudioDeviceDemand::Action::wait:
                break;
            case AudioDeviceDemand::Action::stop:
                return;
        }
    }
}

void AudioOutput::close_for_rest() {
    // A device that is gone takes nothing however it is fed: it is not opened again, and the
    // game goes on silent, as it would with the device left open (the window says so once).
    const bool gone = SDL_GetAudioDeviceStatus(m_device) == SDL_AUDIO_STOPPED;
    // Closing waits for SDL's audio thread to end: the callback runs no more.
    SDL_CloseAudioDevice(m_device);
    m_device = 0;
    m_closes.fetch_add(1, std::memory_order_relaxed);
    if (gone) {
        m_demand.lost();
    } else {
        m_demand.closed();
    }
}

void AudioOutput::open_for_sound() {
    // Not quietened as the first opening is: that would swallow what other threads write to
    // stderr meanwhile, and the driver's own complaints came, if at all, with the first.
    m_device = open_device().device;
    if (m_device == 0) {
        remark(m_tell_user, cannot_open_line());
        m_demand.lost();
        return;
    }
    // Before the first take, which comes once the device is unpaused.
    m_demand.opened(m_counters.takes.load());
    m_reopens.fetch_add(1, std::memory_order_relaxed);
    SDL_PauseAudioDevice(m_device, 0);
}

AudioDeviceFigures AudioOutput::figures() const {
    return {m_counters.takes.load(),
            m_counters.underruns.load(),
            m_counters.samples_missing.load(),
            m_buffer_samples,
            m_driver,
            m_closes.load(),
            m_reopens.load()};
}

void AudioOutput::take(void* self, std::uint8_t* stream, int bytes) {
    auto* output = static_cast<AudioOutput*>(self);
    const std::span<std::int16_t> samples(reinterpret_cast<std::int16_t*>(stream),
                                          static_cast<std::size_t>(bytes) / 2);
    pull_samples(output->m_ring, samples, output->m_counters, steady_clock_ns());
}

}  // namespace quinzelot
