// The command line of the built program: what it accepts, and the one line it gives for what it
// does not.
#include <gtest/gtest.h>

#include <regex>

#include "app/command_line.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace quinzelot {
namespace {

using testing::ProgramRun;
using testing::TempDir;

// Runs the built program with the test's temporary folder handed over as its folder, which is why
// the cases can name files relative to it: s means the file s written there.
ProgramRun run(const std::vector<std::string>& arguments, const TempDir& dir) {
    return testing::run_program(QUINZELOT_PROGRAM, arguments, dir.path());
}

TEST(CommandLine, HelpAndVersionPrintAndSucceed) {
    TempDir dir;
    const ProgramRun help = run({"--help"}, dir);
    EXPECT_EQ(help.exit_status, 0);
    EXPECT_TRUE(help.out.starts_with("Usage: quinzelot")) << help.out;
    // Each option is listed under the heading of the mode it works in.
    const std::size_t window = help.out.find("Playing in the window");
    const std::size_t headless = help.out.find("Running a script without a window");
    const std::size_t both = help.out.find("In the window and headless");
    const std::size_t information = help.out.find("Information");
    // find gives npos, the largest size_t, for text it does not find. A missing first, second or
    // third heading therefore fails one of these comparisons, and only the last heading needs a
    // check against npos of its own.
    ASSERT_LT(window, headless);
    ASSERT_LT(headless, both);
    ASSERT_LT(both, information);
    ASSERT_NE(information, std::string::npos);
    // An option must stand between the start of its own heading and the start of the next one. The
    // last section has no next heading, so its entries carry npos as the upper bound.
    struct Listed {
        const char* option;
        std::size_t heading;
        std::size_t next_heading;
    };
    for (const Listed& listed : {
             Listed{"--fullscreen", window, headless},
             Listed{"--scale N", window, headless},
             Listed{"--integer-scale", window, headless},
             Listed{"--mute", window, headless},
             Listed{"--scaler sharp|nearest", window, headless},
             Listed{"--screenshot-dir DIR", window, headless},
             Listed{"--headless SCRIPT", headless, both},
             Listed{"--trace FILE", headless, both},
             Listed{"--wav FILE", headless, both},
             Listed{"--speaker raw|small", headless, both},
             Listed{"--clock HH:MM:SS.cc", headless, both},
             Listed{"--record FILE", both, information},
             Listed{"-h, --help", information, std::string::npos},
             Listed{"--version", information, std::string::npos},
         }) {
        // The line break and two spaces tie the match to the start of a listed line, so a mention
        // of the option inside another description does not count. An option that is not found
        // gives npos, which fails the second check below, even in the last section, as npos is not
        // less than itself.
        const std::size_t at = help.out.find(std::string("\n  ") + listed.option);
        EXPECT_GT(at, listed.heading) << listed.option;
        EXPECT_LT(at, listed.next_heading) << listed.option;
    }
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(run({"-h"}, dir).out, help.out);
    // --help wins over whatever else is given, even options of another mode.
    EXPECT_EQ(run({"--scale", "2", "--help", "--clock", "12:00:00.00"}, dir).out, help.out);
    const ProgramRun version = run({"--version"}, dir);
    EXPECT_EQ(version.exit_status, 0);
    // regex_match has to cover the whole output, the final line end included, so an extra line or
    // a missing line end fails.
    EXPECT_TRUE(std::regex_match(version.out, std::regex("quinzelot [0-9]+\\.[0-9]+\\.[0-9]+\n")))
        << version.out;
}

TEST(CommandLine, BadArgumentsGiveOneLineAndStatusTwo) {
    TempDir dir;
    // A good script, so that the cases with --headless s fail for their options and not for the
    // script.
    testing::write_file(dir.path() / "s", "wait 1\n");
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    // The messages also fix how an argument is split. A long option is named without its value, so
    // --bogus=1 is reported as --bogus, while -h=1 is reported whole because a short option takes
    // no equals sign. An empty value leaves no gap in the message: --scale= gives "--scale:
    // expected". Both forms count as the same option, so --scale=2 followed by --scale 3 is given
    // twice.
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
        // The forms of a value.
        {{"--scale=0"}, "quinzelot: --scale 0: expected a whole number 1 to 16\n"},
        {{"--scale="}, "quinzelot: --scale: expected a whole number 1 to 16\n"},
        {{"--scale=2", "--scale", "3"}, "quinzelot: --scale is given twice\n"},
        {{"--mute=yes"}, "quinzelot: --mute takes no value\n"},
        {{"--bogus=1"}, "quinzelot: unknown option --bogus (see --help)\n"},
        {{"-x"}, "quinzelot: unknown option -x (see --help)\n"},
        {{"-h=1"}, "quinzelot: unknown option -h=1 (see --help)\n"},
        // Options that do nothing in the mode chosen.
        {{"--headless", "s", "--scale", "2"}, "quinzelot: --scale has no effect with --headless\n"},
        {{"--headless=s", "--fullscreen"},
         "quinzelot: --fullscreen has no effect with --headless\n"},
        {{"--integer-scale", "--headless", "s"},
         "quinzelot: --integer-scale has no effect with --headless\n"},
        {{"--headless", "s", "--mute"}, "quinzelot: --mute has no effect with --headless\n"},
        {{"--headless", "s", "--speaker", "raw"}, "quinzelot: --speaker needs --wav FILE\n"},
        {{"--wav", "w"}, "quinzelot: --wav needs --headless SCRIPT\n"},
        {{"--scaler", "smooth"}, "quinzelot: --scaler smooth: expected sharp or nearest\n"},
        {{"--headless", "s", "--scaler=nearest"},
         "quinzelot: --scaler has no effect with --headless\n"},
        {{"--screenshot-dir", "nowhere"}, "quinzelot: --screenshot-dir nowhere: no such folder\n"},
        {{"--headless", "s", "--screenshot-dir", "."},
         "quinzelot: --screenshot-dir has no effect with --headless\n"},
    };
    // The whole error text is compared, so a second line would fail. Standard output has to stay
    // empty, which keeps the error apart from what a caller may read from there.
    for (const Case& c : cases) {
        const ProgramRun result = run(c.arguments, dir);
        EXPECT_EQ(result.exit_status, 2) << c.message;
        EXPECT_EQ(result.err, c.message);
        EXPECT_EQ(result.out, "") << c.message;
    }
}

// Calls the parser directly instead of running the program, so the parsed fields can be read and
// no window is opened for arguments that are accepted.
TEST(CommandLine, ValuesComeAsTheNextArgumentOrAfterAnEqualsSign) {
    struct Case {
        std::vector<std::string_view> arguments;
        int scale;
        std::string record_path;
    };
    // Only the first equals sign splits an argument: --record=r=1.txt gives the path r=1.txt. An
    // option that needs a value takes the next argument whatever it looks like, so in the last
    // case --scale=2 is the name of the recording and the scale stays at 0, its value when not
    // given.
    for (const Case& c : {
             Case{{"--scale", "3", "--record", "r.txt"}, 3, "r.txt"},
             Case{{"--scale=16", "--record=r=1.txt"}, 16, "r=1.txt"},
             Case{{"--record", "--scale=2"}, 0, "--scale=2"},
         }) {
        const Checked<CommandLine> parsed = parse_command_line(c.arguments);
        // The streamed text is evaluated only when the check fails, so the diagnostic is not asked
        // for on a good result. The assertion also ends the test before value() is used on a
        // failed one.
        ASSERT_TRUE(parsed.ok()) << describe(parsed.diagnostic());
        EXPECT_EQ(parsed.value().mode, RunMode::window);
        EXPECT_EQ(parsed.value().window.scale, c.scale);
        EXPECT_EQ(parsed.value().record_path, c.record_path);
    }
    const std::vector<std::string_view> headless{"--headless=s.txt", "--wav=w.wav", "--speaker=raw",
                                                 "--clock=01:02:03.04"};
    const Checked<CommandLine> parsed = parse_command_line(headless);
    ASSERT_TRUE(parsed.ok()) << describe(parsed.diagnostic());
    EXPECT_EQ(parsed.value().mode, RunMode::headless);
    EXPECT_EQ(parsed.value().headless.script_path, "s.txt");
    EXPECT_EQ(parsed.value().headless.wav_path, "w.wav");
    EXPECT_EQ(parsed.value().headless.speaker_model, SpeakerModel::raw);
    // 01:02:03.04 is 62 minutes, then 3723 seconds, then 372304 hundredths since midnight.
    EXPECT_EQ(parsed.value().headless.start_time_of_day_hundredths,
              ((1 * 60 + 2) * 60 + 3) * 100 + 4);
}

TEST(CommandLine, TheClockIsCheckedToTheHundredth) {
    TempDir dir;
    testing::write_file(dir.path() / "s", "wait 1\n");
    // The first and last times of the day, and one with leading zeros. The script is valid and
    // short, so an empty error text means that the clock was accepted and the run raised no
    // complaint.
    for (const char* good : {"00:00:00.00", "23:59:59.99", "09:05:03.11"}) {
        EXPECT_EQ(run({"--headless", "s", "--clock", good}, dir).err, "") << good;
    }
    // The first three are one past the largest hour, minute and second. The others have a wrong
    // number of digits, a missing part, wrong separators, letters or nothing at all, so both the
    // ranges and the fixed width are tested.
    for (const char* bad : {"24:00:00.00", "12:60:00.00", "12:00:60.00", "12:00:00", "12:00:00.0",
                            "1:00:00.00", "12:00:00.000", "12-00-00.00", "ab:cd:ef.gh", ""}) {
        const ProgramRun result = run({"--headless", "s", "--clock", bad}, dir);
        EXPECT_EQ(result.exit_status, 2) << bad;
        // An empty value adds no space to the message: "--clock: expected" against "--clock
        // 24:00:00.00: expected".
        const std::string given = *bad == '\0' ? "" : " " + std::string(bad);
        EXPECT_EQ(result.err, "quinzelot: --clock" + given +
                                  ": expected a time of day HH:MM:SS.cc from 00:00:00.00 to "
                                  "23:59:59.99\n");
    }
}

}  // namespace
}  // namespace quinzelot
