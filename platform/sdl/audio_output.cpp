#include "platform/sdl/audio_output.h"

#include <SDL.h>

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

}  // namespace

AudioOutput::AudioOutput() : m_ring(kRingSamples) {}

std::unique_ptr<AudioOutput> AudioOutput::open(const TellUser& tell_user) {
    std::optional<QuietStderr> quiet(std::in_place);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        quiet.reset();
        remark(tell_user, std::string("no sound: no audio system (") + SDL_GetError() + ")");
        return nullptr;
    }
    std::unique_ptr<AudioOutput> output(new AudioOutput());
    SDL_AudioSpec wanted{};
    wanted.freq = kSampleRateHz;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = kBufferSamples;
    wanted.callback = &AudioOutput::take;
    wanted.userdata = output.get();
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts to whatever the device wants, so the callback always sees
    // the synthesiser's own format and buffer size.
    output->m_device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    quiet.reset();
    if (output->m_device == 0) {
        remark(tell_user,
               std::string("no sound: cannot open the audio device (") + SDL_GetError() + ")");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    output->m_buffer_samples = obtained.samples;
    const char* driver = SDL_GetCurrentAudioDriver();
    output->m_driver = driver == nullptr ? "" : driver;
    return output;
}

AudioOutput::~AudioOutput() {
    if (m_device != 0) {
        SDL_CloseAudioDevice(m_device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

std::size_t AudioOutput::target_fill_samples() const {
    return m_buffer_samples / 2 + kSafetySamples;
}

void AudioOutput::start() {
    SDL_PauseAudioDevice(m_device, 0);
}

void AudioOutput::stop() {
    // Pausing waits for a callback under way to finish.
    SDL_PauseAudioDevice(m_device, 1);
}

AudioDeviceFigures AudioOutput::figures() const {
    return {m_counters.takes.load(), m_counters.underruns.load(), m_counters.samples_missing.load(),
            m_buffer_samples, m_driver};
}

void AudioOutput::take(void* self, std::uint8_t* stream, int bytes) {
    auto* output = static_cast<AudioOutput*>(self);
    const std::span<std::int16_t> samples(reinterpret_cast<std::int16_t*>(stream),
                                          static_cast<std::size_t>(bytes) / 2);
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    pull_samples(output->m_ring, samples, output->m_counters,
                 std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
}

}  // namespace quinzelot
