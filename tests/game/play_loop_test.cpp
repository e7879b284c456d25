// The play loop of the built program against the game model: shots at known columns in the
// first round at difficulty 1, what they hit and erase, what they score, and their notes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game_files.h"
#include "game/game_model.h"

namespace quinzelot::model {
namespace {

constexpr int kDifficulty = 1;

// Start at difficulty 1 with the pointer at `column`, let go of the start click at once, and
// leave the field time to be complete: ~130 chirps of 3 tone ticks are well under 2 s.
std::string start_script(int column) {
    const std::string pointer = "mouse " + std::to_string(column) + " 100 ";
    return "wait 200\ntype " + std::to_string(kDifficulty) + "\nkey Enter\nwait 500\n" + pointer +
           "1\nwait 1\n" + pointer + "0\nwait 2000\n";
}

// One press of the left button at `column` (one shot), then time for the shot to climb all
// 198 rows and for its hit notes, and a screenshot and text dump named after `name`.
std::string one_shot(int column, const std::string& name) {
    const std::string pointer = "mouse " + std::to_string(column) + " 100 ";
    return pointer + "1\nwait 1\n" + pointer + "0\nwait 600\nscreenshot " + name + ".png\ntext " +
           name + ".txt\n";
}

// The first round's field as the program shows it once play has begun.
struct Field {
    Screen screen;
    std::vector<Attempt> attempts;
    int chirps = 0;
};

Field first_field() {
    Field field;
    Random random;
    field.attempts = place_targets(field.screen, random, target_count(kDifficulty));
    for (const Attempt& attempt : field.attempts) {
        field.chirps += attempt.placed ? 1 : 0;
    }
    clear_score_line(field.screen, 0);
    return field;
}

std::string score_text(int score) {
    return "Punkte: " + std::to_string(score);
}

// The score line of the text dump: "Punkte: N" and then no further digit.
void expect_score_line(const HeadlessRun& run, const std::string& dump, int score) {
    const std::string row = run.text_row(dump, 1);
    const std::string want = score_text(score);
    EXPECT_EQ(row.substr(0, want.size()), want) << dump << " row 1: " << row;
    EXPECT_TRUE(row.size() == want.size() || row[want.size()] == ' ') << dump << ": " << row;
}

// The tones after the field's chirps, split into shots: a shot begins with the note of row 198.
std::vector<std::vector<ToneLine>> shots_of_trace(const std::string& trace, int chirps) {
    const std::vector<ToneLine> tones = tones_of_trace(trace);
    std::vector<std::vector<ToneLine>> shots;
    for (std::size_t i = static_cast<std::size_t>(chirps); i < tones.size(); ++i) {
        if (tones[i].divisor == divisor_of(3 * 198 + 50) && tones[i].ticks == 1) {
            shots.emplace_back();
        }
        if (!shots.empty()) {
            shots.back().push_back(tones[i]);
        }
    }
    return shots;
}

// A shot's notes on the trace: one tone tick per row from 198 up, back to back, and on a hit
// the two 19-tick notes of 50 and 100 times its colour right after them.
void expect_shot_notes(const std::vector<ToneLine>& notes, const Shot& shot) {
    std::vector<int> want = shot_divisors(shot);
    const std::size_t rows = want.size();
    if (shot.hit_colour != 0) {
        want.push_back(divisor_of(50 * shot.hit_colour));
        want.push_back(divisor_of(100 * shot.hit_colour));
    }
    ASSERT_EQ(notes.size(), want.size()) << "shot in column " << shot.column;
    for (std::size_t i = 0; i < notes.size(); ++i) {
        EXPECT_EQ(notes[i].divisor, want[i]) << "note " << i;
        EXPECT_EQ(notes[i].ticks, i < rows ? 1 : 19) << "note " << i;
        if (i > 0) {
            EXPECT_EQ(notes[i].tick, notes[i - 1].tick + notes[i - 1].ticks) << "note " << i;
        }
    }
}

TEST(PlayLoop, ShotsAtKnownColumnsHitTheTargetsTheFieldPutsThere) {
    for (const int column : {130, 205, 290}) {
        SCOPED_TRACE("column " + std::to_string(column));
        Field field = first_field();
        const Shot shot = fire(field.screen, column);
        ASSERT_NE(shot.hit_colour, 0) << "the field has a target in this column";

        HeadlessRun run;
        run_script(run, start_script(column) + one_shot(column, "after"));
        const std::optional<Screen> after = run.screenshot("after.png");
        ASSERT_TRUE(after.has_value());
        EXPECT_EQ(
            difference_but_gun(field.screen, *after, 8 * score_line_cells(shot.hit_colour), column),
            "");
        expect_score_line(run, "after.txt", shot.hit_colour);
        const auto shots = shots_of_trace(run.file("trace"), field.chirps);
        ASSERT_EQ(shots.size(), 1u);
        expect_shot_notes(shots[0], shot);
    }
}

TEST(PlayLoop, ATargetCutInPiecesLosesOnePiecePerHit) {
    // Two columns whose shots hit the same target in two pieces, cut apart by the ring of a
    // later target: the first hit erases only its own piece.
    const Field field = first_field();
    int first_column = -1;
    int second_column = -1;
    for (int x = 120; x <= 300 && first_column < 0; ++x) {
        Screen once = field.screen;
        const Shot first = fire(once, x);
        for (int other = x + 1; first.target >= 0 && other <= x + 32 && first_column < 0; ++other) {
            Screen twice = once;
            const Shot second = fire(twice, other);
            if (second.target == first.target) {
                first_column = x;
                second_column = other;
            }
        }
    }
    ASSERT_GE(first_column, 0) << "the first field has a target cut in pieces";

    Screen screen = field.screen;
    const Shot first = fire(screen, first_column);
    const Screen after_first = screen;
    const Shot second = fire(screen, second_column);
    const int score = first.hit_colour + second.hit_colour;

    HeadlessRun run;
    run_script(run, start_script(first_column) + one_shot(first_column, "first") +
                        one_shot(second_column, "second"));
    const std::optional<Screen> shown_first = run.screenshot("first.png");
    const std::optional<Screen> shown_second = run.screenshot("second.png");
    ASSERT_TRUE(shown_first.has_value() && shown_second.has_value());
    EXPECT_EQ(
        difference_but_gun(after_first, *shown_first, 8 * score_line_cells(score), first_column),
        "");
    EXPECT_EQ(difference_but_gun(screen, *shown_second, 8 * score_line_cells(score), second_column),
              "");
    expect_score_line(run, "first.txt", first.hit_colour);
    expect_score_line(run, "second.txt", score);
}

TEST(PlayLoop, LeftAndRightTogetherDoNotFire) {
    constexpr int kColumn = 205;
    const Field field = first_field();
    HeadlessRun run;
    run_script(run, start_script(kColumn) + "mouse 205 100 3\nwait 1000\nscreenshot both.png\n" +
                        "text both.txt\n");
    const std::optional<Screen> shown = run.screenshot("both.png");
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(difference_but_gun(field.screen, *shown, 8 * score_line_cells(0), kColumn), "");
    expect_score_line(run, "both.txt", 0);
    EXPECT_EQ(tones_of_trace(run.file("trace")).size(), static_cast<std::size_t>(field.chirps))
        << "no note but the chirps";
}

TEST(PlayLoop, HoldingTheLeftButtonFiresShotAfterShot) {
    constexpr int kColumn = 130;
    HeadlessRun run;
    run_script(run, start_script(kColumn) +
                        "mouse 130 100 1\nwait 1500\nmouse 130 100 0\nwait 600\n"
                        "screenshot held.png\ntext held.txt\n");
    Field field = first_field();
    const auto shots = shots_of_trace(run.file("trace"), field.chirps);
    // 1.5 s is more than four shots of at most 198 + 38 tone ticks.
    ASSERT_GE(shots.size(), 4u);
    int score = 0;
    for (std::size_t i = 0; i < shots.size(); ++i) {
        SCOPED_TRACE("shot " + std::to_string(i + 1));
        const Shot shot = fire(field.screen, kColumn);
        expect_shot_notes(shots[i], shot);
        score += shot.hit_colour;
        if (i > 0) {
            // Each shot follows the last at once: no idle pass lasts a tone tick.
            const ToneLine& last = shots[i - 1].back();
            EXPECT_LE(shots[i].front().tick, last.tick + last.ticks + 1);
        }
    }
    const std::optional<Screen> shown = run.screenshot("held.png");
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(difference_but_gun(field.screen, *shown, 8 * score_line_cells(score), kColumn), "");
    expect_score_line(run, "held.txt", score);
}

TEST(PlayLoop, APointerFarRightShootsInColumn316Only) {
    // Fire held down far right until the pointer's column is shot clear: the targets in
    // columns 317..319 stay.
    HeadlessRun run;
    run_script(run, start_script(400) +
                        "mouse 400 100 1\nwait 3000\nmouse 400 100 0\nwait 600\n"
                        "screenshot right.png\ntext right.txt\n");
    Field field = first_field();
    Screen beside = field.screen;
    const auto shots = shots_of_trace(run.file("trace"), field.chirps);
    int score = 0;
    bool column_shows = false;  // would shots in column 317 climb or hit otherwise?
    for (std::size_t i = 0; i < shots.size(); ++i) {
        SCOPED_TRACE("shot " + std::to_string(i + 1));
        const Shot shot = fire(field.screen, 316);
        column_shows = column_shows || fire(beside, 317).last_row != shot.last_row;
        expect_shot_notes(shots[i], shot);
        score += shot.hit_colour;
    }
    ASSERT_TRUE(column_shows || !(field.screen == beside))
        << "shots in column 317 would leave the same trace and screen";
    const std::optional<Screen> shown = run.screenshot("right.png");
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(difference_but_gun(field.screen, *shown, 8 * score_line_cells(score), 316), "");
    expect_score_line(run, "right.txt", score);
}

}  // namespace
}  // namespace quinzelot::model
