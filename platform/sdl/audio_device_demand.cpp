/*
 * Two threads share one small state machine under a mutex. The feed's calls only record whether
 * sound is wanted and since when it rests; next_action_locked turns that into a step and enters
 * closing or opening itself. The keeper then does the work and reports with closed, opened or lost
 * before asking again.
 */
#include "platform/sdl/audio_device_demand.h"

#include "platform/sdl/audio_pull.h"

namespace quinzelot {

AudioDeviceDemand::AudioDeviceDemand(std::int64_t wall_ns,
                                     std::chrono::nanoseconds rest_before_close)
    : m_rest_before_close_ns(rest_before_close.count()), m_rest_from_ns(wall_ns) {}

void AudioDeviceDemand::rest_from(std::int64_t wall_ns) {
    {
        const std::lock_guard lock(m_mutex);
        m_sound_wanted = false;
        m_rest_from_ns = wall_ns;
    }
    // The keeper waits without a deadline while the sound plays.
    m_changed.notify_one();
}

bool AudioDeviceDemand::device_taking(std::uint64_t takes) {
    const std::lock_guard lock(m_mutex);
    // Set in every state, so a sound that arrives during closing is remembered and reopens the
    // device once closed() is reported.
    m_sound_wanted = true;
    switch (m_device) {
        case Device::open:
            // Strictly more: opened at 40 takes, the device counts as taking from 41.
            return takes > m_takes_when_opened;
        case Device::lost:
            return true;
        case Device::closed:
            m_changed.notify_one();
            return false;
        case Device::closing:
        case Device::opening:
            // The keeper looks again when it is done.
            return false;
    }
    return false;
}

AudioDeviceDemand::Action AudioDeviceDemand::next_action(std::int64_t now_ns) {
    const std::lock_guard lock(m_mutex);
    return next_action_locked(now_ns);
}

AudioDeviceDemand::Action AudioDeviceDemand::wait_for_action() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        const Action action = next_action_locked(steady_clock_ns());
        if (action != Action::wait) {
            return action;
        }
        if (m_device == Device::open && !m_sound_wanted) {
            const std::chrono::steady_clock::time_point close_at{
                std::chrono::nanoseconds(m_rest_from_ns + m_rest_before_close_ns)};
            // Timeout, notification and spurious wakeup all lead back to the loop, which decides
            // afresh.
            m_changed.wait_until(lock, close_at);
        } else {
            m_changed.wait(lock);
        }
    }
}

AudioDeviceDemand::Action AudioDeviceDemand::next_action_locked(std::int64_t now_ns) {
    if (m_stopping) {
        return Action::stop;
    }
    // With a rest from 5.0 s and a limit of 1 s, 5.9 s still waits and 6.0 s closes.
    if (m_device == Device::open && !m_sound_wanted &&
        now_ns - m_rest_from_ns >= m_rest_before_close_ns) {
        // Leaving open under the lock hands the close out only once.
        m_device = Device::closing;
        return Action::close;
    }
    if (m_device == Device::closed && m_sound_wanted) {
        m_device = Device::opening;
        return Action::open;
    }
    return Action::wait;
}

// Needs no notify: the keeper itself reports this, then asks for its next action.
void AudioDeviceDemand::closed() {
    const std::lock_guard lock(m_mutex);
    m_device = Device::closed;
}

void AudioDeviceDemand::opened(std::uint64_t takes) {
    const std::lock_guard lock(m_mutex);
    m_device = Device::open;
    m_takes_when_opened = takes;
}

void AudioDeviceDemand::lost() {
    const std::lock_guard lock(m_mutex);
    m_device = Device::lost;
}

void AudioDeviceDemand::stop() {
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_one();
}

}  // namespace quinzelot
