/*
 * Checks that compare_strings orders strings by unsigned bytes and then by length, and that
 * assign_string replaces a string completely, zero bytes included.
 */
#include "services/strings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quinzelot {
namespace {

TEST(CompareStrings, BytesUnsignedThenLength) {
    struct Case {
        std::string a;
        std::string b;
        std::strong_ordering expected;
    };
    // The first differing byte decides before length does, so "ab" is less than "b". 0x81 ranks
    // above z (0x7A), which a signed comparison would reverse. Strings with a zero byte are built
    // with an explicit length, because a plain literal would end there.
    const std::vector<Case> cases = {
        {"j", "j", std::strong_ordering::equal},
        {"j", "J", std::strong_ordering::greater},
        {"N", "n", std::strong_ordering::less},
        {"", "", std::strong_ordering::equal},
        {"", "a", std::strong_ordering::less},
        {"a", "", std::strong_ordering::greater},
        {std::string("\0H", 2), "H", std::strong_ordering::less},
        {std::string("\0", 1), "", std::strong_ordering::greater},
        {"\x81", "z", std::strong_ordering::greater},
        {"ab", "b", std::strong_ordering::less},
        {std::string("\0\x48", 2), std::string("\0\x50", 2), std::strong_ordering::less},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(compare_strings(c.a, c.b), c.expected) << '"' << c.a << "\" vs \"" << c.b << '"';
    }
}

TEST(AssignString, ReplacesTheWholeDestination) {
    std::string answer = "previous contents";
    // Two bytes replace a longer text, so any remainder of the old contents would show.
    assign_string(answer, std::string("\0\x3B", 2));
    EXPECT_EQ(answer, std::string("\0\x3B", 2));
    assign_string(answer, "");
    EXPECT_TRUE(answer.empty());
}

}  // namespace
}  // namespace quinzelot
