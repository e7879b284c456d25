// The round cycle of the built program, headless: how long rounds last in machine time, the
// pause and key waits after a round, the high score, and replay.
//
// A round's end is known only to within a window: play begins when the field is placed (its
// chirps are 3 tone ticks each, back to back, so their number from the model bounds the time),
// and the clock is read in clock ticks, so the difference of two readings may be up to one tick
// (plus a hundredth) off the time that really passed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>

#include "game/game_files.h"
#include "game/game_model.h"

namespace quinzelot::model {
namespace {

constexpr double kToneTickMs = 2048.0 * 1000.0 / 1193180.0;
constexpr double kClockTickMs = 65536.0 * 1000.0 / 1193180.0;
constexpr double kClickMs = 700.0;  // when the start click comes
// The pause after a round ends on the 36th clock tick: 35 whole ticks at least, 36 at most.
constexpr double kShortestPauseMs = 35.0 * kClockTickMs;
constexpr double kLongestPauseMs = 36.0 * kClockTickMs;

// A script written as commands at absolute machine times in milliseconds.
class Timeline {
  public:
    void at(double ms, const std::string& command) {
        EXPECT_GE(ms, m_now_ms) << command << " comes before the line above it";
        std::ostringstream wait;
        wait.precision(3);
        wait << std::fixed << "wait " << ms - m_now_ms << "\n";
        m_script += wait.str() + command + "\n";
        m_now_ms = ms;
    }
    const std::string& script() const { return m_script; }

  private:
    std::string m_script;
    double m_now_ms = 0.0;
};

// The difficulty typed at 200 ms; the left click at kClickMs, let go 1 ms later.
Timeline start_at(int difficulty, int column = 160) {
    Timeline timeline;
    const std::string pointer = "mouse " + std::to_string(column) + " 100 ";
    timeline.at(200, "type " + std::to_string(difficulty) + "\nkey Enter");
    timeline.at(kClickMs, pointer + "1");
    timeline.at(kClickMs + 1, pointer + "0");
    return timeline;
}

// The earliest and latest time a round that begins placing its field at `placing_ms` ends.
struct Window {
    double earliest_ms = 0;
    double latest_ms = 0;
};

// The round is started (the click, or "j") between `start_ms` and `start_latest_ms`.
Window round_end(int difficulty, int placed, double start_ms, double start_latest_ms) {
    const double seconds_ms = 1000.0 * round_seconds(difficulty);
    const double slack_ms = kClockTickMs + 10.0;  // one tick and a hundredth, with room to spare
    return {start_ms + 3.0 * (placed - 2) * kToneTickMs + seconds_ms - slack_ms,
            // the clears and the gun before the first chirp, and the last chirp's wait
            start_latest_ms + 3.0 * placed * kToneTickMs + 10.0 + seconds_ms + slack_ms};
}

int placed_count(const std::vector<Attempt>& attempts) {
    int placed = 0;
    for (const Attempt& attempt : attempts) {
        placed += attempt.placed ? 1 : 0;
    }
    return placed;
}

// The first round's end at `difficulty`, from the model's field.
Window first_round_end(int difficulty) {
    Screen screen;
    Random random;
    return round_end(difficulty,
                     placed_count(place_targets(screen, random, target_count(difficulty))),
                     kClickMs, kClickMs);
}

// The text of `cells` cells from column `column` (1-based) of a UTF-8 text row.
std::string cells_at(const std::string& row, int column, int cells) {
    std::vector<std::size_t> starts;  // where each cell's character begins
    for (std::size_t i = 0; i < row.size(); ++i) {
        if ((static_cast<unsigned char>(row[i]) & 0xC0) != 0x80) {
            starts.push_back(i);
        }
    }
    starts.push_back(row.size());
    const auto first = static_cast<std::size_t>(column - 1);
    const std::size_t last = std::min(first + static_cast<std::size_t>(cells), starts.size() - 1);
    return first < last ? row.substr(starts[first], starts[last] - starts[first]) : "";
}

const std::string kTimeUp = "Die Zeit ist um...";

// Row 10 from column 11, where the round's result lines stand, without trailing blanks.
std::string result_line(const HeadlessRun& run, const std::string& dump) {
    std::string text = cells_at(run.text_row(dump, 10), 11, static_cast<int>(kTimeUp.size()));
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

class RoundLength : public ::testing::TestWithParam<int> {};

TEST_P(RoundLength, TimeUpComesAfterTheRoundsSecondsOfMachineTime) {
    const int difficulty = GetParam();
    const Window end = first_round_end(difficulty);
    Timeline timeline = start_at(difficulty);
    timeline.at(end.earliest_ms, "text before.txt");
    timeline.at(end.latest_ms + 1, "text after.txt");
    HeadlessRun run;
    run_script(run, timeline.script());
    EXPECT_NE(result_line(run, "before.txt"), kTimeUp);
    EXPECT_EQ(result_line(run, "after.txt"), kTimeUp);
}

INSTANTIATE_TEST_SUITE_P(Difficulty, RoundLength, ::testing::Values(1, 2, 3, 4, 5));

TEST(RoundCycle, AKeyTypedDuringTheRoundWaitsAndPassesTheFirstKeyWait) {
    const Window end = first_round_end(5);
    Timeline timeline = start_at(5);
    timeline.at(kClickMs + 1000, "type x");
    timeline.at(end.earliest_ms + kShortestPauseMs - 5, "text pause.txt");
    timeline.at(end.latest_ms + kLongestPauseMs + 5, "text result.txt");
    timeline.at(end.latest_ms + kLongestPauseMs + 1000, "text later.txt");
    HeadlessRun run;
    run_script(run, timeline.script());
    EXPECT_EQ(result_line(run, "pause.txt"), kTimeUp) << "a key typed before cuts no pause";
    EXPECT_EQ(result_line(run, "result.txt"), "Highscore: 0");
    EXPECT_EQ(result_line(run, "later.txt"), "Highscore: 0") << "the second wait waits";
}

TEST(RoundCycle, AKeyEndsThePauseAtOnceAndStaysForTheFirstKeyWait) {
    const Window end = first_round_end(5);
    Timeline timeline = start_at(5);
    const double key_ms = end.latest_ms + 300;
    timeline.at(key_ms, "key a");
    timeline.at(key_ms + 5, "text result.txt");
    timeline.at(key_ms + kLongestPauseMs + 500, "text later.txt");
    timeline.at(key_ms + kLongestPauseMs + 600, "key b");
    timeline.at(key_ms + kLongestPauseMs + 700, "text prompt.txt");
    HeadlessRun run;
    run_script(run, timeline.script());
    EXPECT_EQ(result_line(run, "result.txt"), "Highscore: 0");
    EXPECT_EQ(result_line(run, "later.txt"), "Highscore: 0");
    EXPECT_EQ(run.text_row("prompt.txt", 10), "Nochmal spielen<J/N>?");
}

TEST(RoundCycle, ShiftAloneEndsThePauseAndLeavesNoKey) {
    const Window end = first_round_end(5);
    Timeline timeline = start_at(5);
    const double key_ms = end.latest_ms + 300;
    timeline.at(key_ms, "press Shift");
    timeline.at(key_ms + 1, "release Shift");
    timeline.at(key_ms + 5, "text score.txt");
    timeline.at(key_ms + kLongestPauseMs + 500, "text later.txt");
    timeline.at(key_ms + kLongestPauseMs + 600, "key a");
    timeline.at(key_ms + kLongestPauseMs + 700, "text high.txt");
    HeadlessRun run;
    run_script(run, timeline.script());
    EXPECT_EQ(result_line(run, "score.txt"), "   Punkte: 0");
    EXPECT_EQ(result_line(run, "later.txt"), "   Punkte: 0") << "no key was left";
    EXPECT_EQ(result_line(run, "high.txt"), "Highscore: 0");
}

TEST(RoundCycle, TheFirstRoundsScoreBecomesTheHighScoreAndALowerOneLeavesIt) {
    // One shot at difficulty 5 in a column where the first field has a target, none in the
    // second round.
    Screen field;
    Random random;
    const int placed = placed_count(place_targets(field, random, target_count(5)));
    int column = 100;
    Shot shot;
    for (; column < 317 && shot.hit_colour == 0; ++column) {
        Screen copy = field;
        shot = fire(copy, column);
    }
    --column;
    ASSERT_NE(shot.hit_colour, 0) << "no target to hit";
    Screen replay_field;
    const int replay_placed = placed_count(place_targets(replay_field, random, target_count(5)));

    const Window first = round_end(5, placed, kClickMs, kClickMs);
    Timeline timeline = start_at(5, column);
    const std::string pointer = "mouse " + std::to_string(column) + " 100 ";
    timeline.at(kClickMs + 300, pointer + "1");
    timeline.at(kClickMs + 301, pointer + "0");
    const double first_result_ms = first.latest_ms + kLongestPauseMs + 5;
    timeline.at(first_result_ms, "text first_score.txt\nkey a");
    timeline.at(first_result_ms + 10, "text first_high.txt\nkey b");
    const double replay_ms = first_result_ms + 20;
    timeline.at(replay_ms, "key j");
    // The pause of 1500 counts after "j" is a few milliseconds.
    const Window second = round_end(5, replay_placed, replay_ms, replay_ms + 10);
    const double second_result_ms = second.latest_ms + kLongestPauseMs + 5;
    timeline.at(second_result_ms, "text second_score.txt\nkey a");
    timeline.at(second_result_ms + 10, "text second_high.txt");
    HeadlessRun run;
    run_script(run, timeline.script());
    const std::string score = std::to_string(shot.hit_colour);
    EXPECT_EQ(result_line(run, "first_score.txt"), "   Punkte: " + score);
    EXPECT_EQ(result_line(run, "first_high.txt"), "Highscore: " + score);
    EXPECT_EQ(result_line(run, "second_score.txt"), "   Punkte: 0");
    EXPECT_EQ(result_line(run, "second_high.txt"), "Highscore: " + score);
}

TEST(RoundCycle, JStartsTheNextRoundAtOnceAndNEndsTheProgram) {
    // Round 1 at difficulty 4 without a shot; at the prompt Ctrl+L wipes the question and "j"
    // still acts: round 2 with no click, score 0, the field that continues the random sequence,
    // and the same length. Then "n" ends the run before the script does.
    constexpr int kDifficulty = 4;
    Screen first_field;
    Screen second_field;
    Random random;
    const std::vector<Attempt> first =
        place_targets(first_field, random, target_count(kDifficulty));
    const std::vector<Attempt> second =
        place_targets(second_field, random, target_count(kDifficulty));
    clear_score_line(second_field, 0);

    Timeline timeline = start_at(kDifficulty);
    const Window first_end = round_end(kDifficulty, placed_count(first), kClickMs, kClickMs);
    const double prompt_ms = first_end.latest_ms + kLongestPauseMs + 5;
    timeline.at(prompt_ms, "key a");
    timeline.at(prompt_ms + 10, "key b");
    timeline.at(prompt_ms + 20, "key Ctrl+L");
    const double replay_ms = prompt_ms + 30;
    timeline.at(replay_ms, "key j");
    timeline.at(replay_ms + 2000, "screenshot second.png\ntext second.txt");
    const Window second_end =
        round_end(kDifficulty, placed_count(second), replay_ms, replay_ms + 10);
    timeline.at(second_end.earliest_ms, "text before_end.txt");
    timeline.at(second_end.latest_ms + 1, "text after_end.txt");
    const double end_ms = second_end.latest_ms + kLongestPauseMs + 5;
    timeline.at(end_ms, "key a");
    timeline.at(end_ms + 10, "key b");
    timeline.at(end_ms + 20, "key N");
    timeline.at(end_ms + 1000, "text too_late.txt");
    HeadlessRun run;
    run_script(run, timeline.script());

    const std::optional<Screen> shown = run.screenshot("second.png");
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(difference_but_gun(second_field, *shown, 8 * score_line_cells(0), 160), "");
    EXPECT_EQ(run.text_row("second.txt", 1).substr(0, 10), "Punkte: 0 ");
    const std::vector<ToneLine> tones = tones_of_trace(run.file("trace"));
    std::vector<int> chirps;
    for (const std::vector<Attempt>* round : {&first, &second}) {
        for (const Attempt& attempt : *round) {
            if (attempt.placed) {
                chirps.push_back(attempt.chirp_divisor);
            }
        }
    }
    ASSERT_EQ(tones.size(), chirps.size()) << "the chirps of both rounds and nothing else";
    for (std::size_t i = 0; i < tones.size(); ++i) {
        EXPECT_EQ(tones[i].divisor, chirps[i]) << "chirp " << i + 1;
    }
    EXPECT_NE(result_line(run, "before_end.txt"), kTimeUp);
    EXPECT_EQ(result_line(run, "after_end.txt"), kTimeUp);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(std::filesystem::exists(run.directory.path() / "too_late.txt"))
        << "the program went on after N";
}

TEST(RoundCycle, ARoundAcrossMidnightEnds) {
    // 28 seconds from 23:59:50 plus the start: the clock falls back to 0 during the round.
    const Window end = first_round_end(1);
    Timeline timeline = start_at(1);
    timeline.at(end.earliest_ms, "text before.txt");
    timeline.at(end.latest_ms + 1, "text after.txt");
    HeadlessRun run;
    run_script(run, timeline.script(), {"--clock", "23:59:50.00"});
    EXPECT_NE(result_line(run, "before.txt"), kTimeUp);
    EXPECT_EQ(result_line(run, "after.txt"), kTimeUp);
}

}  // namespace
}  // namespace quinzelot::model
