#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace quinzelot {

// Whether the window's audio device is needed, between the sound's feed on the game thread, which
// knows when the sound rests, and the device's keeper, a thread of its own that opens and closes
// the device. An open device wakes SDL's audio thread at every take, sound or not; the keeper
// closes it once a rest has lasted `rest_before_close`, and opens it again for the next sound.
// Times are the steady clock's nanoseconds, as the callback stamps its takes.
class AudioDeviceDemand {
  public:
    // The rest after which the device closes: once the sound has died away to nothing (which
    // takes up to two seconds after a note), a second more. A player firing every few seconds
    // keeps the device open; the title and the prompt, silent for minutes, leave it closed.
    static constexpr std::chrono::nanoseconds kRestBeforeClose = std::chrono::seconds(1);

    enum class Action { wait, close, open, stop };

    // The device is open and the sound rests from `wall_ns` on.
    explicit AudioDeviceDemand(std::int64_t wall_ns,
                               std::chrono::nanoseconds rest_before_close = kRestBeforeClose);

    // The feed's side.
    // The sound rests from `wall_ns` on.
    void rest_from(std::int64_t wall_ns);
    // There is sound to play, and the device has made `takes` takes so far: whether the feed may
    // push to the device's phase, because the device has taken since it was opened (or because
    // there is no device any more, and what is pushed goes nowhere, as after a device is lost).
    // If not, the device is being opened for the sound.
    bool device_taking(std::uint64_t takes);

    // The keeper's side.
    // What to do at `now_ns`; after `close` or `open` the keeper says when it is done.
    Action next_action(std::int64_t now_ns);
    // Blocks until there is something to do.
    Action wait_for_action();
    void closed();
    // The device is open again, not yet taking, after `takes` takes.
    void opened(std::uint64_t takes);
    // There is no device any more: the keeper has nothing more to do but stop.
    void lost();
    // The keeper stops at its next action.
    void stop();

  private:
    enum class Device { open, closing, closed, opening, lost };

    Action next_action_locked(std::int64_t now_ns);

    const std::int64_t m_rest_before_close_ns;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    Device m_device = Device::open;
    bool m_sound_wanted = false;
    bool m_stopping = false;
    std::int64_t m_rest_from_ns;
    std::uint64_t m_takes_when_opened = 0;
};

}  // namespace quinzelot
