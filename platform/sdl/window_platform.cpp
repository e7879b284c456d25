#include "platform/sdl/window_platform.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace quinzelot {

namespace {

// How far machine time may run ahead of the wall clock before the game thread sleeps. Input that
// comes while it sleeps ends the sleep and is taken at once, but at the machine time the game
// has reached: what it draws or sounds in answer is seen or heard that much late. While the
// loudspeaker sounds the margin is small. While the frames change, the game may run ahead to a
// millisecond before the end of the frame under way, and no further than the still margin:
// input taken there is still answered in that frame, and the game wakes a few times a frame
// rather than at every millisecond. Once frames and loudspeaker have been still for a while (a
// game polling for a key, or flashing its gun in the same place) the margin is the still one.
constexpr auto kSleepThresholdActive = std::chrono::milliseconds(1);
constexpr auto kSleepThresholdStill = std::chrono::milliseconds(8);
// What the game needs of machine time to answer input within the frame that takes it: a few
// passes of its loop.
constexpr auto kFrameAnswer = std::chrono::milliseconds(1);
// The sound is rendered and pushed at most this often: a game that polls every few microseconds
// would otherwise render a sample or less a step, at a cost per push far beyond the sample's.
constexpr MachineTime kFeedStepClocks = kTimerHz / 4000;
// The wall clock is read at most this often of machine time, for the same reason: often enough
// that machine time never runs more than 0.1 ms beyond the sleep threshold.
constexpr MachineTime kClockCheckClocks = kTimerHz / 10000;
// A game that waits with a frame drawn but not yet ended ends it this long before the frame is
// due: nothing changes the screen while it waits, and the frame is due only a quarter of a
// millisecond before its present, too close for a thread woken at that moment on a busy machine.
constexpr auto kWaitEndsFrameEarly = std::chrono::milliseconds(1);
// The machine time a game needs to answer input it took, for a short frame that shows the answer:
// two passes of its idle loop.
constexpr MachineTime kAnswerClocks = kTimerHz / 5000;
// The longest the game thread sleeps while the sound's feed is awake.
constexpr auto kFeedInterval =
    std::chrono::microseconds(AudioFeed::kFeedIntervalClocks * 1'000'000 / kTimerHz);

}  // namespace

WindowPlatform::WindowPlatform(InputQueue& input, SharedFrame& frames, MachineTime frame_interval)
    : m_input(input),
      m_frames(frames),
      m_composer(frame_interval),
      m_clock(MachineClock::Clock::now()),
      m_start_time_of_day_hundredths(local_time_of_day_hundredths()) {}

void WindowPlatform::attach_display(const Display& display) {
    stop_if_requested();
    m_display = &display;
    observe_display(m_now);
}

void WindowPlatform::advance(MachineTime now) {
    stop_if_requested();
    m_now = now;
    observe_display(now);
    if (m_stopped) {
        // The end steps run as fast as they can: nobody watches any more.
        return;
    }
    if (now >= m_next_clock_check) {
        m_next_clock_check = now + kClockCheckClocks;
        keep_to_wall_clock(now);
    }
    feed_audio(now);
}

MachineClock::Clock::duration WindowPlatform::sleep_threshold(
    MachineTime now, MachineClock::Clock::time_point wall) const {
    if (m_activity.sounding()) {
        return kSleepThresholdActive;
    }
    if (m_activity.still_at(now)) {
        return kSleepThresholdStill;
    }
    const auto to_frame_end =
        m_clock.wall_time_of(m_composer.next_frame_end()) - kFrameAnswer - wall;
    return std::clamp<MachineClock::Clock::duration>(to_frame_end, kSleepThresholdActive,
                                                     kSleepThresholdStill);
}

void WindowPlatform::keep_to_wall_clock(MachineTime now) {
    if (now <= m_answer_frame_end) {
        // The short frame is for a present that is near; a game far ahead would sleep past it.
        return;
    }
    const auto wall = MachineClock::Clock::now();
    const auto deadline = m_clock.wall_time_of(now);
    if (deadline - wall > sleep_threshold(now, wall)) {
        // An absolute deadline, so that the time slept too long or too short never accumulates.
        // Input ends the sleep, so that the game sees it at once: a frame may be due soon. The
        // sound's ring must not run dry meanwhile.
        const bool feeding = m_audio && !m_audio->resting();
        m_input.wait_until(feeding ? std::min(deadline, wall + kFeedInterval) : deadline,
                           WakeOn::input_or_stop);
    } else {
        m_clock.rebase_if_far_behind(now, wall);
    }
}

MachineTime WindowPlatform::wait(MachineTime now, MachineTime limit) {
    stop_if_requested();
    if (m_stopped) {
        // A wait after the end of the run could only be a wait for input that will never come.
        throw HostStop{0};
    }
    m_now = now;
    observe_display(now);
    // Come back when the last drawing is due to be shown, so that an idle game's screen is shown.
    const std::optional<MachineTime> frame_end = m_composer.unshown_until();
    MachineTime target = std::max(now, std::min(limit, frame_end.value_or(limit)));
    if (m_audio && !m_audio->resting()) {
        // The sound's ring must not run dry while the game waits.
        target = std::min(target, now + AudioFeed::kFeedIntervalClocks);
    }
    const bool ends_frame = frame_end && target == *frame_end;
    const auto wake_at = m_clock.wall_time_of(target) -
                         (ends_frame ? kWaitEndsFrameEarly : MachineClock::Clock::duration::zero());
    m_input.wait_until(wake_at, WakeOn::input_or_stop);
    const auto woke = MachineClock::Clock::now();
    if (ends_frame && woke >= wake_at) {
        return target;
    }
    return std::clamp(m_clock.machine_time_at(woke), now, target);
}

std::optional<InputEvent> WindowPlatform::poll_input(MachineTime now) {
    stop_if_requested();
    m_now = now;
    if (m_stopped) {
        return std::nullopt;
    }
    std::optional<InputEvent> event = m_input.pop();
    if (event) {
        answer_in_coming_frame(now);
    }
    return event;
}

void WindowPlatform::answer_in_coming_frame(MachineTime now) {
    // A window that slept with nothing to show asks for its present as the input comes, after
    // the game last looked.
    take_new_present_time();
    if (now < m_present_frame_end || MachineClock::Clock::now() >= m_present_frame_due) {
        return;
    }
    m_answer_frame_end = now + kAnswerClocks;
    m_answer_shown_at = m_last_frame_shown_at;
    m_composer.end_next_frame_at(m_answer_frame_end);
    m_present_frame_end = std::numeric_limits<MachineTime>::max();
}

void WindowPlatform::speaker_note(MachineTime at, std::uint16_t divisor, std::uint16_t /*ticks*/) {
    m_activity.speaker_note();
    if (m_audio) {
        m_audio->note(at, divisor);
    }
    if (m_capture != nullptr) {
        m_capture->note(at, divisor);
    }
}

void WindowPlatform::speaker_off(MachineTime at) {
    m_activity.speaker_off(at);
    if (m_audio) {
        m_audio->off(at);
    }
    if (m_capture != nullptr) {
        m_capture->off(at);
    }
}

void WindowPlatform::bell(MachineTime at) {
    m_activity.bell(at);
    if (m_audio) {
        m_audio->bell(at);
    }
    if (m_capture != nullptr) {
        m_capture->bell(at);
    }
}

void WindowPlatform::attach_audio(AudioOutput& output) {
    m_audio.emplace(output.ring(), output.counters(), output.demand(), output.buffer_samples(),
                    output.target_fill_samples(), SpeakerModel::small_speaker);
}

std::optional<AudioFeedFigures> WindowPlatform::audio_figures() const {
    if (!m_audio) {
        return std::nullopt;
    }
    return m_audio->figures();
}

void WindowPlatform::feed_audio(MachineTime now) {
    if (!m_audio || now < m_next_feed || m_audio->resting()) {
        return;
    }
    m_next_feed = now + kFeedStepClocks;
    // Rendered no further than the wall clock has come: sound made ahead of it, by as much as a
    // still game's margin, would wait in the ring and reach the device that much later.
    const auto wall = MachineClock::Clock::now();
    const MachineTime until = std::min(now, m_clock.machine_time_at(wall));
    const auto late =
        std::chrono::duration_cast<std::chrono::nanoseconds>(wall - m_clock.wall_time_of(until));
    const std::uint64_t late_samples =
        late.count() > 0
            ? static_cast<std::uint64_t>(late.count()) * SpeakerSynth::kSampleRateHz / 1'000'000'000
            : 0;
    m_audio->feed(
        until, m_mute.muted() ? Muting::muted : Muting::audible,
        std::chrono::duration_cast<std::chrono::nanoseconds>(wall.time_since_epoch()).count(),
        late_samples);
}

void WindowPlatform::console_write(std::string_view bytes) {
    stop_if_requested();
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    std::fflush(stdout);
}

void WindowPlatform::stop_if_requested() {
    if (!m_stopped && m_input.stop_requested()) {
        m_stopped = true;
        throw HostStop{0};
    }
}

void WindowPlatform::take_new_present_time() {
    if (const std::optional<MachineClock::Clock::time_point> due = m_frames.take_new_due_time()) {
        m_present_frame_due = *due;
        m_present_frame_end = m_clock.machine_time_at(*due);
        m_composer.end_next_frame_at(m_present_frame_end);
        // The frame under way is this present's: no short frame is due for the one before.
        m_answer_shown_at.reset();
    }
}

void WindowPlatform::observe_display(MachineTime now) {
    take_new_present_time();
    if (m_display == nullptr || !m_composer.observe(*m_display, now)) {
        return;
    }
    // The present shows the short frame that answers input instead of the frame before it.
    const MachineTime shown_at = m_answer_shown_at.value_or(now);
    m_answer_shown_at.reset();
    m_last_frame_shown_at = shown_at;
    if (m_composer.frame_changed()) {
        m_activity.frame_changed(now);
        m_frames.publish(m_composer.frame(), m_composer.changed_rows());
        if (m_capture != nullptr) {
            m_capture->frame(m_composer.frame(), shown_at);
        }
    } else if (m_capture != nullptr) {
        m_capture->same_frame(m_composer.frame(), shown_at);
    }
}

}  // namespace quinzelot
