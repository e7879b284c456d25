// The whole game in the window, where machine time is locked to the wall clock: how long the
// placement of the targets and each shot's climb take on the wall clock, against the machine time
// they take, both timed by the loudspeaker's notes as the game thread hands them on. Under SDL's
// offscreen driver with the dummy audio device.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "game/program.h"
#include "offscreen_window.h"
#include "platform/host/forwarding_platform.h"
#include "platform/sdl/testing/test_hooks.h"
#include "platform/sdl/window.h"

#ifdef QUINZELOT_WITH_VIDEO
#include "platform/video/clip_encoder.h"
#endif

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>

namespace quinzelot {
namespace {

using Clock = std::chrono::steady_clock;

// The game's notes by their length in tone ticks: a shot sounds one note per row it climbs, and
// each target placed chirps once.
constexpr std::uint16_t kShotRowTicks = 1;
constexpr std::uint16_t kChirpTicks = 3;
// A shot that hits nothing climbs from row 198 to row 1.
constexpr std::size_t kRowsOfAFullShot = 198;
constexpr int kFullShotsWanted = 6;
// The gun's column: near the edge of the field few targets stand in its way.
constexpr int kGunColumn = 0;

// A change of the loudspeaker: a note of `ticks` tone ticks, or silence when `ticks` is 0.
struct SpeakerEvent {
    MachineTime at = 0;
    Clock::time_point wall;
    std::uint16_t divisor = 0;
    std::uint16_t ticks = 0;
};

// The loudspeaker's changes as the game thread makes them, read by the host thread as they come.
// Closed before the window is asked to close: the end steps run unpaced.
class SpeakerLog {
  public:
    void add(const SpeakerEvent& event) {
        const std::lock_guard lock(m_mutex);
        if (!m_closed) {
            m_events.push_back(event);
        }
    }
    void close() {
        const std::lock_guard lock(m_mutex);
        m_closed = true;
    }
    std::vector<SpeakerEvent> events() const {
        const std::lock_guard lock(m_mutex);
        return m_events;
    }

  private:
    mutable std::mutex m_mutex;
    std::vector<SpeakerEvent> m_events;
    bool m_closed = false;
};

// Stamps each loudspeaker change with the wall clock before the window plays it.
class SpeakerTimingPlatform final : public ForwardingPlatform {
  public:
    SpeakerTimingPlatform(Platform& inner, SpeakerLog& log)
        : ForwardingPlatform(inner), m_log(log) {}

    void speaker_note(MachineTime at, std::uint16_t divisor, std::uint16_t ticks) override {
        m_log.add({at, Clock::now(), divisor, ticks});
        ForwardingPlatform::speaker_note(at, divisor, ticks);
    }
    void speaker_off(MachineTime at) override {
        m_log.add({at, Clock::now(), 0, 0});
        ForwardingPlatform::speaker_off(at);
    }

  private:
    SpeakerLog& m_log;
};

// Wall time against machine time, from one loudspeaker change to another.
struct Span {
    double wall_seconds = 0;
    double machine_seconds = 0;
};

Span span_between(const SpeakerEvent& from, const SpeakerEvent& to) {
    return {std::chrono::duration<double>(to.wall - from.wall).count(),
            static_cast<double>(to.at - from.at) / static_cast<double>(kTimerHz)};
}

bool is_shot_row(const SpeakerEvent& event) {
    return event.ticks == kShotRowTicks;
}

bool is_chirp(const SpeakerEvent& event) {
    return event.ticks == kChirpTicks;
}

// The shots' runs of row notes, as [first, last] indices into `events`. A shot's pitch falls row
// by row (its divisor grows), so a held button's next shot, which follows without a gap, starts
// where the divisor drops again.
struct Run {
    std::size_t first = 0;
    std::size_t last = 0;
    std::size_t rows() const { return last - first + 1; }
};

std::vector<Run> shot_runs(const std::vector<SpeakerEvent>& events) {
    std::vector<Run> runs;
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (!is_shot_row(events[i])) {
            continue;
        }
        const bool continues =
            !runs.empty() && runs.back().last + 1 == i && events[i].divisor > events[i - 1].divisor;
        if (continues) {
            runs.back().last = i;
        } else {
            runs.push_back({i, i});
        }
    }
    return runs;
}

// Each shot that climbed all the rows, from its first note to the change that ends its last one
// (198 tone ticks of machine time).
std::vector<Span> full_shots(const std::vector<SpeakerEvent>& events) {
    std::vector<Span> shots;
    for (const Run& run : shot_runs(events)) {
        if (run.rows() == kRowsOfAFullShot && run.last + 1 < events.size()) {
            shots.push_back(span_between(events[run.first], events[run.last + 1]));
        }
    }
    return shots;
}

std::vector<SpeakerEvent> chirps(const std::vector<SpeakerEvent>& events) {
    std::vector<SpeakerEvent> found;
    std::ranges::copy_if(events, std::back_inserter(found), is_chirp);
    return found;
}

// Polls until `done` holds; false after `limit`.
bool wait_for(const std::function<bool()>& done, Clock::duration limit) {
    const auto give_up = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() > give_up) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// The placement is over once chirps have come and the loudspeaker has been still for a while: the
// attempts that place nothing take well under a millisecond each.
bool placement_over(const std::vector<SpeakerEvent>& events) {
    return !chirps(events).empty() &&
           Clock::now() - events.back().wall > std::chrono::milliseconds(300);
}

void type_key(std::string_view scancode_name, std::string_view text) {
    using namespace sdl_testing;
    inject_key(scancode_name, KeyDirection::down, {});
    if (!text.empty()) {
        inject_text(text);
    }
    inject_key(scancode_name, KeyDirection::up, {});
}

// Plays as a person would: difficulty 1, the start click, then, once the targets stand, the left
// button held for shot after shot until enough of them have climbed all the rows. Returns what
// went wrong, or "".
std::string play(SpeakerLog& log, const std::atomic<bool>& window_shown, bool capturing) {
    using namespace sdl_testing;
    const int x = 2 * kGunColumn + 1;
    const int y = 240;
    std::string failure;
    if (!wait_for([&] { return window_shown.load(); }, std::chrono::seconds(10))) {
        failure = "the window showed no frame";
    } else {
        if (capturing) {
            // Ctrl+F8: the clip runs until the window closes.
            const HostModifiers ctrl{.ctrl = true};
            inject_key("Left Ctrl", KeyDirection::down, ctrl);
            inject_key("F8", KeyDirection::down, ctrl);
            inject_key("F8", KeyDirection::up, ctrl);
            inject_key("Left Ctrl", KeyDirection::up, {});
        }
        type_key("1", "1");
        type_key("Return", "");
        // Held until the game has seen it: a press and release taken in one step would cancel out.
        inject_button(HostButton::left, KeyDirection::down, x, y);
        if (!wait_for([&] { return !chirps(log.events()).empty(); }, std::chrono::seconds(10))) {
            failure = "no target was placed";
        }
        inject_button(HostButton::left, KeyDirection::up, x, y);
    }
    if (failure.empty() &&
        !wait_for([&] { return placement_over(log.events()); }, std::chrono::seconds(10))) {
        failure = "the placement did not end";
    }
    if (failure.empty()) {
        inject_button(HostButton::left, KeyDirection::down, x, y);
        const auto enough_shots = [&] {
            return full_shots(log.events()).size() >= static_cast<std::size_t>(kFullShotsWanted);
        };
        if (!wait_for(enough_shots, std::chrono::seconds(20))) {
            failure = "too few shots climbed all the rows";
        }
        inject_button(HostButton::left, KeyDirection::up, x, y);
    }
    log.close();
    inject_quit();
    return failure;
}

void report_placement(benchmark::State& state, const std::vector<SpeakerEvent>& events) {
    const std::vector<SpeakerEvent> placed = chirps(events);
    if (placed.empty()) {
        return;
    }
    const Span span = span_between(placed.front(), placed.back());
    state.counters["placement_chirps"] = static_cast<double>(placed.size());
    state.counters["placement_wall_s"] = span.wall_seconds;
    state.counters["placement_machine_s"] = span.machine_seconds;
}

void report_shots(benchmark::State& state, const std::vector<SpeakerEvent>& events) {
    const std::vector<Span> shots = full_shots(events);
    if (shots.empty()) {
        return;
    }
    double wall_sum = 0;
    double deviation_sum = 0;
    double deviation_max = 0;
    for (const Span& shot : shots) {
        const double deviation = shot.wall_seconds - shot.machine_seconds;
        wall_sum += shot.wall_seconds;
        deviation_sum += deviation;
        deviation_max = std::max(deviation_max, std::abs(deviation));
    }
    const auto count = static_cast<double>(shots.size());
    state.counters["shots_fired"] = static_cast<double>(shot_runs(events).size());
    state.counters["full_shots"] = count;
    state.counters["shot_machine_ms"] = 1e3 * shots.front().machine_seconds;
    state.counters["shot_wall_mean_ms"] = 1e3 * wall_sum / count;
    state.counters["shot_deviation_mean_ms"] = 1e3 * deviation_sum / count;
    state.counters["shot_deviation_max_ms"] = 1e3 * deviation_max;
}

double process_cpu_seconds() {
    timespec time{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time);
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) * 1e-9;
}

// The figure between `before` and `after` in the window's line that names the clip written
// ("(N frames", ", K frames left out"), or 0.
double clip_figure(const std::string& lines, const std::string& before, const std::string& after) {
    const std::size_t saved = lines.find("saved the video");
    const std::size_t end = lines.find(after, saved);
    if (saved == std::string::npos || end == std::string::npos) {
        return 0;
    }
    const std::size_t start = lines.rfind(before, end);
    if (start == std::string::npos || start < saved) {
        return 0;
    }
    return std::atof(lines.c_str() + start + before.size());
}

// The game played in the window; with `capturing`, a clip is captured from the first frame to the
// end: the pace, the process's CPU (all threads, the encoder's too), and the frames the clip holds
// against those the window drew.
void run_game_pace(benchmark::State& state, bool capturing) {
    use_offscreen_window();
    char folder[] = "/tmp/quinzelot-pace-bench-XXXXXX";
    if (capturing && mkdtemp(folder) != nullptr) {
        setenv("XDG_VIDEOS_DIR", folder, 1);
    }
    WindowOptions options{.scale = 2};
#ifdef QUINZELOT_WITH_VIDEO
    options.open_clip = [](const std::string& path, int scale, std::string& error) {
        return open_clip(path, ClipSize{scale}, error);
    };
#endif
    for (auto _ : state) {
        SpeakerLog log;
        std::atomic<bool> window_shown = false;
        std::atomic<int> drawn = 0;
        sdl_testing::observe_drawn_frames([&](const sdl_testing::DrawnFrame&) {
            window_shown = true;
            ++drawn;
        });
        std::string failure;
        std::mutex told_mutex;
        std::string messages;
        options.tell_user = [&](const WindowNotice& notice) {
            const std::lock_guard lock(told_mutex);
            messages += notice.detail + "\n";
        };
        const auto start = Clock::now();
        const double cpu_start = process_cpu_seconds();
        std::thread host([&] { failure = play(log, window_shown, capturing); });
        sdl_testing::run_in_test_window(options, [&](Platform& window) {
            SpeakerTimingPlatform timed(window, log);
            return run_quinzelot(timed);
        });
        host.join();
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        const double cpu = process_cpu_seconds() - cpu_start;
        sdl_testing::observe_drawn_frames({});
        if (!failure.empty()) {
            state.SkipWithError(failure.c_str());
            break;
        }
        const std::vector<SpeakerEvent> events = log.events();
        report_placement(state, events);
        report_shots(state, events);
        state.counters["process_cpu_percent"] = 100.0 * cpu / wall;
        state.counters["frames_drawn"] = drawn.load();
        if (capturing) {
            state.counters["clip_frames"] = clip_figure(messages, "(", " frames");
            state.counters["clip_frames_left_out"] =
                clip_figure(messages, ", ", " frames left out");
        }
    }
    if (capturing) {
        unsetenv("XDG_VIDEOS_DIR");
        std::filesystem::remove_all(folder);
    }
}

constexpr const char* kPaceLabel =
    "game thread's loudspeaker calls: first chirp -> last, a shot's first note -> the next "
    "change after its last";

void BM_GamePaceInWindow(benchmark::State& state) {
    state.SetLabel(kPaceLabel);
    run_game_pace(state, false);
}
BENCHMARK(BM_GamePaceInWindow)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

#ifdef QUINZELOT_WITH_VIDEO
void BM_GamePaceInWindowCapturingAClip(benchmark::State& state) {
    state.SetLabel(kPaceLabel);
    run_game_pace(state, true);
}
BENCHMARK(BM_GamePaceInWindowCapturingAClip)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
#endif

}  // namespace
}  // namespace quinzelot
