// The committed first-round fields (tests/scenarios/first_field_N, which the scenario harness
// holds the program to) checked against the independent model: every pixel outside the score
// line's cells, and one chirp per placed target, back to back, in the order of placement.
#include <gtest/gtest.h>

#include <filesystem>

#include "game/game_files.h"
#include "game/game_model.h"

namespace quinzelot::model {
namespace {

namespace fs = std::filesystem;

// Where the scripts leave the pointer.
constexpr int kPointerColumn = 160;

// Each attempt takes three draws in a fixed order: column, row, colour. From state 327680 the
// first draw gives state 11837123, about 0.7056, and 0.7056 * 300 + 10 rounds to column 222.
TEST(GameModel, FirstThreeAttemptsAfterStart) {
    Screen screen;
    Random random;
    const std::vector<Attempt> attempts = place_targets(screen, random, 3);
    const int expected[3][3] = {{222, 90, 10}, {97, 55, 12}, {14, 124, 13}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(attempts[i].x, expected[i][0]) << "attempt " << i + 1;
        EXPECT_EQ(attempts[i].y, expected[i][1]) << "attempt " << i + 1;
        EXPECT_EQ(attempts[i].colour, expected[i][2]) << "attempt " << i + 1;
    }
}

// Colour 15 gives the smallest radius, 18 - 15 = 3. The ring lies on columns 97 and 103 and, since
// squeezed(3) is 2, on rows 98 and 102; erasing it leaves 5 x 3 pixels.
TEST(GameModel, SmallestTargetIsFifteenPixelsOfRowsNinetyNineToHundredOne) {
    Screen screen;
    draw_circle(screen, 100, 100, 3, 15);
    // The ring in the fill's own colour is the border, so it must be drawn before the fill and
    // erased after it.
    flood_fill(screen, 100, 100, 15, 15);
    draw_circle(screen, 100, 100, 3, 0);
    int lit = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const bool inside = y >= 99 && y <= 101 && x >= 98 && x <= 102;
            EXPECT_EQ(screen.at(x, y), inside ? 15 : 0) << x << "," << y;
            lit += screen.at(x, y) != 0 ? 1 : 0;
        }
    }
    EXPECT_EQ(lit, 15);
}

class FirstField : public ::testing::TestWithParam<int> {};

TEST_P(FirstField, GoldenScreenshotAndTraceFollowTheRules) {
    const int difficulty = GetParam();
    const fs::path expected =
        fs::path(QUINZELOT_SCENARIOS) / ("first_field_" + std::to_string(difficulty)) / "expected";
    Screen field;
    Random random;
    const std::vector<Attempt> attempts = place_targets(field, random, target_count(difficulty));
    clear_score_line(field, 0);

    const std::optional<Screen> golden = read_screenshot(expected / "field.png");
    ASSERT_TRUE(golden.has_value()) << "no mode 7 screenshot in " << expected;
    // Score 0 takes 10 cells, so columns 0..79 of rows 0..7 are skipped.
    EXPECT_EQ(difference_but_gun(field, *golden, 8 * score_line_cells(0), kPointerColumn), "");

    std::vector<int> chirps;
    for (const Attempt& attempt : attempts) {
        // A rejected attempt still uses up its three draws but sounds nothing.
        if (attempt.placed) {
            chirps.push_back(attempt.chirp_divisor);
        }
    }
    // Difficulty 5 makes only 10 attempts, so no overlap is demanded there.
    if (difficulty < 5) {
        EXPECT_LT(chirps.size(), attempts.size()) << "some centres fall on earlier targets";
    }
    const std::vector<ToneLine> tones = tones_of_trace(testing::read_file(expected / "trace"));
    // Must stop the test on a mismatch, because the loop indexes both lists together.
    ASSERT_EQ(tones.size(), chirps.size());
    for (std::size_t i = 0; i < tones.size(); ++i) {
        EXPECT_EQ(tones[i].divisor, chirps[i]) << "chirp " << i + 1;
        EXPECT_EQ(tones[i].ticks, 3) << "chirp " << i + 1;
        // The first chirp's start tick is left open; only the spacing after it is fixed.
        if (i > 0) {
            EXPECT_EQ(tones[i].tick, tones[i - 1].tick + 3) << "chirp " << i + 1;
        }
    }
}

// Each value needs its own first_field_N directory with field.png and trace.
INSTANTIATE_TEST_SUITE_P(Difficulty, FirstField, ::testing::Values(1, 2, 3, 4, 5));

}  // namespace
}  // namespace quinzelot::model
