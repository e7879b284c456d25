#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <random>
#include <string>

#include "platform/seam/platform.h"

namespace quinzelot {

// What the soak learns at the end of each round, the moment "Die Zeit ist um..." shows.
struct RoundEnd {
    int round = 0;  // 1-based
    // From the score line's first showing to the time-up message, in machine time.
    MachineTime length_clocks = 0;
};

// Where the game stands, as the soak sees it on the screen.
enum class SoakPhase { difficulty_prompt, title, field, round, result, ending };

struct SoakSettings {
    int rounds = 1000;
    std::uint64_t seed = 1;
    // The answer to the difficulty prompt, 1 to 5.
    int difficulty = 5;
    // Called at each round's end, from inside the run.
    std::function<void(const RoundEnd&)> round_ended;
};

// A host that plays the whole game with seeded random input: it answers the difficulty prompt
// with its difficulty, starts with a left click, then moves the pointer, clicks and presses keys at
// random moments while it watches the screen for the round's phases, and after each round types the
// answer to the replay prompt, J until the rounds are played, then N. A phase that does not come
// within a minute of machine time ends the run with HostStop{1} and a message in failure(); every
// later wait throws it again.
class SoakPlatform final : public Platform {
  public:
    explicit SoakPlatform(SoakSettings settings);

    void attach_display(const Display& display) override { m_display = &display; }
    void advance(MachineTime now) override;
    MachineTime wait(MachineTime now, MachineTime limit) override;
    std::optional<InputEvent> poll_input(MachineTime now) override;

    int rounds_played() const { return m_rounds_played; }
    // What went wrong, or "" while all is well.
    const std::string& failure() const { return m_failure; }

  private:
    void look_at_screen(MachineTime now);
    void follow_result(const Display& display, MachineTime now);
    void enter(SoakPhase phase, MachineTime now);
    void make_random_input(MachineTime now);
    void random_pointer(MachineTime at);
    void random_key(MachineTime at);
    void type(std::uint8_t code, MachineTime at);
    void queue(MachineTime at, InputEvent event);
    [[noreturn]] void fail(const std::string& message);

    SoakSettings m_settings;
    std::mt19937_64 m_random;
    const Display* m_display = nullptr;
    SoakPhase m_phase = SoakPhase::difficulty_prompt;
    MachineTime m_phase_started = 0;
    MachineTime m_round_started = 0;
    MachineTime m_next_look = 0;
    MachineTime m_next_pointer = 0;
    MachineTime m_next_key = 0;
    MachineTime m_next_answer = 0;
    bool m_score_line_gone = false;
    struct Timed {
        MachineTime at;
        InputEvent event;
    };
    std::deque<Timed> m_input;
    int m_rounds_played = 0;
    std::string m_failure;
};

}  // namespace quinzelot
