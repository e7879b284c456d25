#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "platform/host/clip_sink.h"
#include "platform/host/sound_mixer.h"
#include "platform/seam/display.h"
#include "platform/seam/machine_time.h"

namespace quinzelot {

// A clip captured while the game plays. The game thread hands over each frame it composes and
// each change of the loudspeaker, at the cost of a copy; a worker thread of the capture's own
// renders the sound and encodes, so that the game's pace never waits for an encoder. Frames go
// to the clip by their machine time, so the picture keeps in step with the sound whatever the
// window's refresh; the line that names the clip written says how many frames it holds, and how
// many the window showed that it left out, where the window showed more than the clip's 60 a
// second. A clip that
// fails, or an encoder that falls more than two seconds behind, stops the capture with one line;
// the game plays on.
class ClipCapture {
  public:
    // How many frames may wait for the encoder before the capture gives up.
    static constexpr std::size_t kMostFramesWaiting = 2 * ClipSink::kFramesPerSecond;

    // Takes a line for the user (the file written, or why it stopped), from the capture's thread.
    using Tell = std::function<void(const std::string& line)>;

    ClipCapture(MachineTime frame_interval, Tell tell);
    ~ClipCapture();
    ClipCapture(const ClipCapture&) = delete;
    ClipCapture& operator=(const ClipCapture&) = delete;

    // Main thread. Starts a clip into `clip` (written to `path`), from the next frame on; false
    // while one is still being captured or written out.
    bool start(std::unique_ptr<ClipSink> clip, const std::string& path);
    // Ends the clip with the last frame handed over; the worker writes it out and names it.
    void stop();
    // Whether a clip is being captured (not yet stopped, and not failed).
    bool capturing() const { return m_capturing.load(std::memory_order_acquire); }
    // Whether the clip last started is still being captured or written out.
    bool writing();
    // Waits until the clip last started is written out (or has failed).
    void wait_until_written();

    // Game thread. The composer ended `frame`, which the window shows from `shown_at`. A frame
    // shown at the same time as the one before replaces it in the clip: the window's short
    // frame that answers input, shown by the present of the frame before it instead of that one.
    void frame(const Display& frame, MachineTime shown_at);
    // The composer ended a frame the same as the one before: nothing new for the clip, but a
    // clip asked to start or to stop does so here rather than at the next change of the screen.
    void same_frame(const Display& frame, MachineTime shown_at);
    void note(MachineTime at, std::uint16_t divisor);
    void off(MachineTime at);
    void bell(MachineTime at);

  private:
    struct FrameItem {
        std::unique_ptr<Display> frame;
        MachineTime at;
    };
    struct NoteItem {
        MachineTime at;
        std::uint16_t divisor;  // 0: the loudspeaker falls silent
    };
    struct BellItem {
        MachineTime at;
    };
    // The clip begins at `at` with the loudspeaker sounding `divisor` (0: silent).
    struct BeginItem {
        MachineTime at;
        std::uint16_t divisor;
    };
    struct EndItem {
        MachineTime at;
    };
    using Item = std::variant<BeginItem, FrameItem, NoteItem, BellItem, EndItem>;

    // Game thread: hands `item` to the worker.
    void push(Item item);
    // Game thread: a sound item, while a clip runs.
    void push_sound(Item item);
    void run_worker();
    // Worker: carries out one item.
    void carry_out(BeginItem& begin);
    void carry_out(FrameItem& frame);
    void carry_out(const NoteItem& note);
    void carry_out(const BellItem& bell);
    void carry_out(const EndItem& end);
    // The machine time from the clip's start to `at`; none for a time before the start.
    MachineTime since_clip_start(MachineTime at) const { return at - std::min(at, m_clip_start); }
    // The place on the clip's grid nearest to `relative` machine time.
    std::int64_t place_at(MachineTime relative) const;
    // Worker: the sound up to `relative` machine time goes to the clip.
    void render_sound_until(MachineTime relative);
    // Worker: says once that the clip failed, and stops the capture.
    void check_clip();

    const MachineTime m_frame_interval;
    Tell m_tell;

    // Game thread only: the loudspeaker's note now (0: silent), and whether a clip runs.
    std::uint16_t m_sounding_divisor = 0;
    bool m_begun = false;

    std::atomic<bool> m_capturing{false};
    // Set by the main thread, seen by the game thread at its next frame.
    std::atomic<bool> m_start_wanted{false};

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Item> m_items;
    std::size_t m_frames_waiting = 0;
    bool m_overrun = false;
    bool m_writing = false;  // a clip is open, until the worker has written it out
    bool m_closing = false;  // the capture itself is going away

    // The clip start() gave, until the worker takes it at its beginning.
    std::unique_ptr<ClipSink> m_next_clip;
    std::string m_next_path;

    // Worker only.
    std::unique_ptr<ClipSink> m_clip;
    std::string m_path;
    MachineTime m_clip_start = 0;
    std::optional<SoundMixer> m_mixer;
    std::vector<std::int16_t> m_samples;
    std::int64_t m_last_index = -1;
    MachineTime m_last_frame_at = 0;
    std::int64_t m_frames_left_out = 0;
    bool m_failure_reported = false;

    std::thread m_worker;
};

}  // namespace quinzelot
