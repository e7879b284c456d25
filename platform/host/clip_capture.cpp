#include "platform/host/clip_capture.h"

#include <algorithm>
#include <iomanip>
#include <sstream>

namespace quinzelot {

ClipCapture::ClipCapture(MachineTime frame_interval, Tell tell)
    : m_frame_interval(frame_interval),
      m_tell(std::move(tell)),
      m_worker([this] { run_worker(); }) {}

ClipCapture::~ClipCapture() {
    {
        const std::lock_guard lock(m_mutex);
        m_closing = true;
    }
    m_changed.notify_all();
    m_worker.join();
}

bool ClipCapture::start(std::unique_ptr<ClipSink> clip, const std::string& path) {
    {
        const std::lock_guard lock(m_mutex);
        if (m_writing) {
            return false;
        }
        m_writing = true;
        m_overrun = false;
        m_next_clip = std::move(clip);
        m_next_path = path;
    }
    m_capturing.store(true, std::memory_order_release);
    m_start_wanted.store(true, std::memory_order_release);
    return true;
}

void ClipCapture::stop() {
    m_capturing.store(false, std::memory_order_release);
}

bool ClipCapture::writing() {
    const std::lock_guard lock(m_mutex);
    return m_writing;
}

void ClipCapture::wait_until_written() {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_writing; });
}

void ClipCapture::frame(const Display& frame, MachineTime shown_at) {
    if (!m_begun) {
        if (!m_start_wanted.exchange(false, std::memory_order_acq_rel)) {
            return;
        }
        m_begun = true;
        push(BeginItem{.at = shown_at, .divisor = m_sounding_divisor});
    }
    if (!capturing()) {
        m_begun = false;
        push(EndItem{.at = shown_at});
        return;
    }
    push(FrameItem{.frame = std::make_unique<Display>(frame), .at = shown_at});
}

void ClipCapture::same_frame(const Display& frame, MachineTime shown_at) {
    if (m_begun && capturing()) {
        // The clip shows the picture it has until the next frame given.
        return;
    }
    this->frame(frame, shown_at);
}

void ClipCapture::note(MachineTime at, std::uint16_t divisor) {
    m_sounding_divisor = divisor;
    push_sound(NoteItem{.at = at, .divisor = divisor});
}

void ClipCapture::off(MachineTime at) {
    note(at, 0);
}

void ClipCapture::bell(MachineTime at) {
    push_sound(BellItem{.at = at});
}

void ClipCapture::push_sound(Item item) {
    if (m_begun) {
        push(std::move(item));
    }
}

void ClipCapture::push(Item item) {
    // The loudspeaker changes hundreds of times a second while a shot climbs: its changes wait
    // for the next frame to wake the worker, which renders the sound only up to a frame anyway.
    const bool wakes_worker =
        !std::holds_alternative<NoteItem>(item) && !std::holds_alternative<BellItem>(item);
    {
        const std::lock_guard lock(m_mutex);
        if (std::holds_alternative<FrameItem>(item)) {
            if (m_frames_waiting >= kMostFramesWaiting) {
                // The encoder cannot keep up: the clip ends here rather than hold the game back
                // or fill the memory.
                m_overrun = true;
                m_capturing.store(false, std::memory_order_release);
                m_begun = false;
                item = EndItem{.at = std::get<FrameItem>(item).at};
            } else {
                ++m_frames_waiting;
            }
        }
        m_items.push_back(std::move(item));
    }
    if (wakes_worker) {
        m_changed.notify_all();
    }
}

void ClipCapture::run_worker() {
    for (;;) {
        Item item;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return !m_items.empty() || m_closing; });
            if (m_items.empty()) {
                break;
            }
            item = std::move(m_items.front());
            m_items.pop_front();
            if (std::holds_alternative<FrameItem>(item)) {
                --m_frames_waiting;
            }
        }
        std::visit([this](auto& taken) { carry_out(taken); }, item);
    }
    if (m_clip) {
        // The window closed while capturing: the clip ends with the last frame it has.
        carry_out(EndItem{.at = m_clip_start +
                                static_cast<MachineTime>(std::max<std::int64_t>(m_last_index, 0)) *
                                    m_frame_interval});
    }
}

void ClipCapture::carry_out(BeginItem& begin) {
    {
        const std::lock_guard lock(m_mutex);
        m_clip = std::move(m_next_clip);
        m_path = m_next_path;
    }
    m_clip_start = begin.at;
    m_last_index = -1;
    m_frames_left_out = 0;
    m_failure_reported = false;
    m_mixer.emplace(SpeakerModel::small_speaker);
    if (begin.divisor != 0) {
        m_mixer->note(0, begin.divisor);
    }
}

void ClipCapture::carry_out(FrameItem& frame) {
    if (!m_clip) {
        return;
    }
    const MachineTime relative = frame.at - m_clip_start;
    render_sound_until(relative);
    // The frame's place by its time, to the nearest. A frame shown at the time of the one before
    // replaces it: the window never showed that one. Where the window's frames come unevenly, a
    // frame that lands on the place of the one before takes the next place rather than replace
    // it; only where they come faster than the clip's rate does a frame replace the one before,
    // which is then left out.
    const std::int64_t nearest = place_at(relative);
    std::int64_t index = std::max(nearest, m_last_index + 1);
    if (m_last_index >= 0 && frame.at == m_last_frame_at) {
        index = m_last_index;
    } else if (index > nearest + 1) {
        index = m_last_index;
        ++m_frames_left_out;
    }
    m_clip->frame(*frame.frame, index);
    m_last_index = index;
    m_last_frame_at = frame.at;
    check_clip();
}

void ClipCapture::carry_out(const NoteItem& note) {
    if (!m_clip) {
        return;
    }
    const MachineTime relative = since_clip_start(note.at);
    if (note.divisor != 0) {
        m_mixer->note(relative, note.divisor);
    } else {
        m_mixer->off(relative);
    }
}

void ClipCapture::carry_out(const BellItem& bell) {
    if (m_clip) {
        m_mixer->bell(since_clip_start(bell.at));
    }
}

void ClipCapture::carry_out(const EndItem& end) {
    if (m_clip) {
        const MachineTime relative = since_clip_start(end.at);
        render_sound_until(relative + SoundMixer::kLookaheadClocks);
        // The clip ends with the frame before the place of the end, the frame the window
        // composed when the capture had stopped; it holds at least the frames given, and one.
        const std::int64_t last_index =
            std::max({m_last_index, place_at(relative) - 1, std::int64_t{0}});
        const std::optional<std::string> failure = m_clip->finish(last_index);
        bool overrun = false;
        {
            const std::lock_guard lock(m_mutex);
            overrun = m_overrun;
        }
        if (failure) {
            if (!m_failure_reported) {
                m_tell(*failure);
            }
        } else if (overrun) {
            m_tell("the video " + m_path + " ends early: the encoder fell behind the game");
        } else {
            const std::int64_t frames = last_index + 1;
            std::ostringstream line;
            line << "saved the video " << m_path << " (" << frames << " frames, " << std::fixed
                 << std::setprecision(1) << static_cast<double>(frames) / ClipSink::kFramesPerSecond
                 << " s";
            if (m_frames_left_out > 0) {
                // A display refreshed faster than the clip.
                line << ", " << m_frames_left_out
                     << " frames left out: the window showed more than 60 a second";
            }
            line << ")";
            m_tell(line.str());
        }
        m_clip.reset();
    }
    {
        const std::lock_guard lock(m_mutex);
        m_writing = false;
    }
    m_changed.notify_all();
}

std::int64_t ClipCapture::place_at(MachineTime relative) const {
    return static_cast<std::int64_t>((relative + m_frame_interval / 2) / m_frame_interval);
}

void ClipCapture::render_sound_until(MachineTime relative) {
    m_samples.clear();
    m_mixer->render_until(relative, m_samples);
    m_clip->sound(m_samples);
}

void ClipCapture::check_clip() {
    if (m_failure_reported) {
        return;
    }
    if (const std::optional<std::string> failure = m_clip->failure()) {
        m_failure_reported = true;
        m_tell(*failure + "; the game plays on");
        m_capturing.store(false, std::memory_order_release);
    }
}

}  // namespace quinzelot
