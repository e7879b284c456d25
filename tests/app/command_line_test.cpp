// The command line of the built program: what it accepts, and the one line it gives for what it
// does not.
#include <gtest/gtest.h>

#include <regex>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace quinzelot {
namespace {

using testing::ProgramRun;
using testing::TempDir;

ProgramRun run(const std::vector<std::string>& arguments, const TempDir& dir) {
    return testing::run_program(QUINZELOT_PROGRAM, arguments, dir.path());
}

TEST(CommandLine, HelpAndVersionPrintAndSucceed) {
    TempDir dir;
    const ProgramRun help = run({"--help"}, dir);
    EXPECT_EQ(help.exit_status, 0);
    EXPECT_TRUE(help.out.starts_with("Usage: quinzelot")) << help.out;
    for (const char* option :
         {"--headless SCRIPT", "--trace FILE", "--wav FILE", "--speaker raw|small", "--mute",
          "--clock HH:MM:SS.cc", "--record FILE", "--scale N", "--fullscreen", "--integer-scale",
          "--help", "--version"}) {
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    }
    EXPECT_EQ(help.err, "");
    const ProgramRun version = run({"--version"}, dir);
    EXPECT_EQ(version.exit_status, 0);
    EXPECT_TRUE(std::regex_match(version.out, std::regex("quinzelot [0-9]+\\.[0-9]+\\.[0-9]+\n")))
        << version.out;
}

TEST(CommandLine, BadArgumentsGiveOneLineAndStatusTwo) {
    TempDir dir;
    testing::write_file(dir.path() / "s", "wait 1\n");
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    const Case cases[] = {
        {{"--bogus"}, "quinzelot: unknown option --bogus (see --help)\n"},
        {{"play"}, "quinzelot: unexpected argument play (see --help)\n"},
        {{"--headless"}, "quinzelot: --headless needs a value SCRIPT\n"},
        {{"--headless", "s", "--trace"}, "quinzelot: --trace needs a value FILE\n"},
        {{"--headless", "s", "--headless", "s"}, "quinzelot: --headless is given twice\n"},
        {{"--trace", "t"}, "quinzelot: --trace needs --headless SCRIPT\n"},
        {{"--clock", "12:00:00.00"}, "quinzelot: --clock needs --headless SCRIPT\n"},
        {{"--headless", "missing"}, "missing: cannot read the script: No such file or directory\n"},
        {{"--headless", "."}, ".: cannot read the script: Is a directory\n"},
        {{"--headless", "s", "--trace", "no/dir/t"},
         "quinzelot: cannot write the trace file no/dir/t: No such file or directory\n"},
        {{"--headless", "s", "--speaker", "loud"},
         "quinzelot: --speaker loud: expected raw or small\n"},
        {{"--speaker", "raw"}, "quinzelot: --speaker needs --headless SCRIPT\n"},
        {{"--scale", "0"}, "quinzelot: --scale 0: expected a whole number 1 to 16\n"},
        {{"--scale", "17"}, "quinzelot: --scale 17: expected a whole number 1 to 16\n"},
        {{"--scale", "2x"}, "quinzelot: --scale 2x: expected a whole number 1 to 16\n"},
        {{"--scale"}, "quinzelot: --scale needs a value N\n"},
        {{"--fullscreen", "--fullscreen"}, "quinzelot: --fullscreen is given twice\n"},
    };
    for (const Case& c : cases) {
        const ProgramRun result = run(c.arguments, dir);
        EXPECT_EQ(result.exit_status, 2) << c.message;
        EXPECT_EQ(result.err, c.message);
        EXPECT_EQ(result.out, "") << c.message;
    }
}

TEST(CommandLine, TheClockIsCheckedToTheHundredth) {
    TempDir dir;
    testing::write_file(dir.path() / "s", "wait 1\n");
    for (const char* good : {"00:00:00.00", "23:59:59.99", "09:05:03.11"}) {
        EXPECT_EQ(run({"--headless", "s", "--clock", good}, dir).err, "") << good;
    }
    for (const char* bad : {"24:00:00.00", "12:60:00.00", "12:00:60.00", "12:00:00", "12:00:00.0",
                            "1:00:00.00", "12:00:00.000", "12-00-00.00", "ab:cd:ef.gh", ""}) {
        const ProgramRun result = run({"--headless", "s", "--clock", bad}, dir);
        EXPECT_EQ(result.exit_status, 2) << bad;
        EXPECT_EQ(result.err, "quinzelot: --clock " + std::string(bad) +
                                  ": expected a time of day HH:MM:SS.cc from 00:00:00.00 to "
                                  "23:59:59.99\n");
    }
}

}  // namespace
}  // namespace quinzelot
