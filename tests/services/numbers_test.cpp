/*
 * Checks the random sequence, the rounding to 16-bit integers and the real comparisons against
 * exact expected values. Random values are fed into the same placement expressions that the
 * rounding tests use, so a slip in either part would move a placement. The generator's state is
 * also stepped through its full cycle on its own, without the machine. Precision matters
 * throughout: results are exact doubles, and halves go to the even neighbour.
 */
#include "services/numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "services/call_costs.h"
#include "services/run_time_error.h"
#include "support/fake_platform.h"

namespace quinzelot {
namespace {

using testing::FakePlatform;

class NumbersTest : public ::testing::Test {
  protected:
    // The game's placement expressions: one exact double expression, one rounding.
    std::int16_t x_of(double r) { return numbers.round_to_integer(r * 300.0 + 10.0); }
    std::int16_t y_of(double r) { return numbers.round_to_integer(r * 150.0 + 10.0); }
    std::int16_t c_of(double r) { return numbers.round_to_integer(r * 13.0 + 2.0); }

    FakePlatform platform;
    Machine machine{platform};
    Numbers numbers{machine};
};

TEST_F(NumbersTest, FirstValuesAfterStartAndTheirCost) {
    const std::vector<std::uint32_t> states = {11837123, 8949370, 9722709,  4858052, 5065847,
                                               12997982, 235177,  12762824, 13664875};
    const std::vector<float> results = {0.70554751f,  0.53342402f, 0.57951862f,
                                        0.28956246f,  0.30194801f, 0.77474010f,
                                        0.014017642f, 0.76072359f, 0.81449002f};
    for (std::size_t i = 0; i < states.size(); ++i) {
        const float value = numbers.next_random();
        // States are below 2^24, so a float holds them exactly and the division by 2^24 loses
        // nothing. This allows an exact comparison, while the decimal results on the next line
        // need a small tolerance.
        EXPECT_EQ(value, static_cast<float>(states[i]) / 16777216.0f) << "call " << i + 1;
        EXPECT_FLOAT_EQ(value, results[i]) << "call " << i + 1;
    }
    EXPECT_EQ(machine.now(), states.size() * call_costs::number_step_clocks);
}

TEST_F(NumbersTest, FirstPlacementsOfTheFirstRound) {
    struct Placement {
        std::int16_t x, y, c;
        bool operator==(const Placement&) const = default;
    };
    std::vector<Placement> placements;
    for (int i = 0; i < 3; ++i) {
        // One placement uses three values in the order x, y, c, and separate statements keep that
        // order fixed. The first values give 0.7055 * 300 + 10 = 221.7, so 222, then 90.01, so 90,
        // and 9.53, so 10.
        const std::int16_t x = x_of(static_cast<double>(numbers.next_random()));
        const std::int16_t y = y_of(static_cast<double>(numbers.next_random()));
        const std::int16_t c = c_of(static_cast<double>(numbers.next_random()));
        placements.push_back({x, y, c});
    }
    EXPECT_EQ(placements, (std::vector<Placement>{{222, 90, 10}, {97, 55, 12}, {14, 124, 13}}));
}

TEST(RandomGenerator, ZeroComesFirstAtCall6488064AndThePeriodIsFull) {
    std::uint32_t state = 0x050000;
    std::uint32_t calls = 0;
    do {
        state = next_random_state(state);
        ++calls;
    } while (state != 0);
    EXPECT_EQ(calls, 6488064u);
    // Every state comes once per cycle, so the start state returns after exactly 2^24 steps.
    do {
        state = next_random_state(state);
        ++calls;
    } while (state != 0x050000);
    EXPECT_EQ(calls, 16777216u);
}

TEST_F(NumbersTest, PlacementRoundingAtHalvesAndEnds) {
    struct Case {
        double r;
        char expression;
        std::int16_t expected;
    };
    // The largest value the generator can give. 300 times this plus 10 is just under 310 and
    // rounds up to it, so both ends of each placement range can be reached.
    const double highest = 1.0 - std::ldexp(1.0, -24);
    // The first four land exactly on halves: 0.5 * 13 + 2 = 8.5 goes to 8, 0.125 * 300 + 10 = 47.5
    // to 48, and the two 122.5 cases to 122.
    const std::vector<Case> cases = {
        {0.5, 'c', 8},
        {0.125, 'x', 48},
        {0.375, 'x', 122},
        {0.75, 'y', 122},
        // 28.50000024 exactly; single precision would see 28.5 and round to 28.
        {1034595.0 / 16777216.0, 'x', 29},
        {highest, 'x', 310},
        {highest, 'y', 160},
        {highest, 'c', 15},
        {0.0, 'x', 10},
        {0.0, 'y', 10},
        {0.0, 'c', 2},
    };
    for (const Case& c : cases) {
        const std::int16_t got = c.expression == 'x'   ? x_of(c.r)
                                 : c.expression == 'y' ? y_of(c.r)
                                                       : c_of(c.r);
        EXPECT_EQ(got, c.expected) << c.expression << " of " << c.r;
    }
}

TEST_F(NumbersTest, RoundToIntegerTiesToEven) {
    // The values next to a half catch shortcuts: 0.49999999999999994 is the double just below 0.5,
    // and adding 0.5 before cutting off the fraction would give 1.
    const std::vector<std::pair<double, std::int16_t>> cases = {
        {2.5, 2},           {3.5, 4},
        {-2.5, -2},         {8.5, 8},
        {47.5, 48},         {122.5, 122},
        {32767.4, 32767},   {-32768.5, -32768},
        {-0.5, 0},          {0.49999999999999994, 0},
        {-1.5, -2},         {1680.0, 1680},
        {-32767.5, -32768}, {2.5000000000000004, 3},
    };
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(numbers.round_to_integer(value), expected) << value;
    }
}

TEST_F(NumbersTest, RoundToIntegerOverflowsOutsideTheRangeAndOnNonNumbers) {
    const double inf = std::numeric_limits<double>::infinity();
    // The range is judged after rounding. 32767.5 goes to the even 32768 and is out, while
    // -32768.5 would still fit, hence -32768.6 here. 65536.25 and 4294967296 would turn into a
    // harmless 0 if only the low 16 bits were kept.
    const std::vector<double> cases = {32767.5,      -32768.6, 32768.0,     -32769.0,
                                       1e300,        -1e300,   inf,         -inf,
                                       std::nan(""), 65536.25, 4294967296.0};
    for (const double value : cases) {
        try {
            numbers.round_to_integer(value);
            ADD_FAILURE() << value << " gave no error";
        } catch (const RunTimeError& error) {
            EXPECT_EQ(error.code, ErrorCode::overflow) << value;
        }
    }
}

TEST_F(NumbersTest, ConversionsAndExactComparisons) {
    EXPECT_EQ(numbers.integer_to_real(-32768), -32768.0);
    EXPECT_EQ(numbers.floor_real(-2.5), -3.0);
    EXPECT_EQ(numbers.floor_real(1500.0), 1500.0);
    // The two values differ by only a few steps of a double and would be equal as floats, so the
    // comparison must use neither a tolerance nor single precision.
    EXPECT_EQ(numbers.compare_reals(1.0, 1.0 + 1e-15), Comparison::less);
    EXPECT_EQ(numbers.compare_reals(28.0, 28.0), Comparison::equal);
    EXPECT_EQ(numbers.compare_reals(-0.0, 0.0), Comparison::equal);
    EXPECT_EQ(numbers.compare_reals(3.0, -3.0), Comparison::greater);
}

TEST_F(NumbersTest, PauseCounterMakes1500Passes) {
    float counter = 1.0f;
    int passes = 0;
    // The limit itself still counts, so the loop ends only when the counter reaches 1501. A float
    // holds whole numbers of this size exactly, so adding 1 does not drift.
    while (numbers.compare_reals(static_cast<double>(counter), 1500.0) != Comparison::greater) {
        ++passes;
        counter += 1.0f;
    }
    EXPECT_EQ(passes, 1500);
    EXPECT_EQ(counter, 1501.0f);
}

}  // namespace
}  // namespace quinzelot
