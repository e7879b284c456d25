// Faults the script fuzzer found, each kept as the smallest case that shows it.
#include <gtest/gtest.h>

#include "platform/headless/script.h"
#include "support/parsed_script.h"

namespace quinzelot {
namespace {

// A bad line used to hand back the time of an earlier clock line beside the error, and a bad
// clock line the lines read before it too, so that a caller that looked at the script ran half
// of it.
TEST(ScriptFuzzFinds, ABadLineGivesTheErrorAndNoScript) {
    const std::string_view scripts[] = {
        "clock 12:00:00.00\nwait 10\nclock 13:00:00.00\n",
        "wait 10\nclock 12:00:00.00\n",
        "clock 12:00:00.00\nclock 12:00:00.00\n",
        "type a\nclock 25:00:00.00\n",
        "clock 12:00:00.00\n<wait 10\n",
        "clock 12:00:00.00\nwait 10\nwait x\n",
    };
    for (const std::string_view text : scripts) {
        const testing::ParsedScript outcome = testing::parsed("s.txt", text);
        EXPECT_FALSE(outcome.error.empty()) << text;
        EXPECT_TRUE(outcome.script.lines.empty()) << text;
        EXPECT_FALSE(outcome.script.start_time_of_day_hundredths.has_value()) << text;
    }
}

}  // namespace
}  // namespace quinzelot
