#include "services/program_frame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/line_editor.h"
#include "services/line_input.h"
#include "support/screen_fixture.h"

namespace quinzelot {
namespace {

using testing::BasicScreenFixture;
using testing::FakePlatform;
using testing::InteractivePlatform;

// The frame over a screen fixture, with end steps that log when they ran.
template <class PlatformType>
struct FrameFixture : BasicScreenFixture<PlatformType> {
    // The base class depends on the template parameter, so its members are found only through
    // this->.
    ProgramFrame frame{this->machine, this->screen, this->keyboard};
    std::vector<std::string> steps_run;
    MachineTime ended_at = 0;

    FrameFixture() {
        // The steps capture the fixture's address, so it must not be copied or moved while the
        // frame can still run them.
        frame.add_end_step([this] { steps_run.push_back("tones"); });
        frame.add_end_step([this] {
            steps_run.push_back("display");
            // Lets the tests tell whether the wait for a key was over before the end steps ran.
            ended_at = this->machine.now();
        });
        frame.add_end_step([this] { steps_run.push_back("hooks"); });
    }
    const std::vector<std::string> all_steps{"tones", "display", "hooks"};
};

TEST(ProgramFrame, ErrorReportWritesItsExactBytesAndEndsWithStatus1) {
    struct Case {
        ErrorCode code;
        std::string report;
    };
    // The offset in the address grows with the error code: 99 * 16 = 1584, which is 0630 in
    // hexadecimal. A code without a message of its own is reported as unprintable.
    const Case cases[] = {
        {ErrorCode::illegal_function_call,
         "Illegal function call in module QUINZELO at address 1000:0050"},
        {ErrorCode::overflow, "Overflow in module QUINZELO at address 1000:0060"},
        {ErrorCode::out_of_memory, "Out of memory in module QUINZELO at address 1000:0070"},
        {ErrorCode::type_mismatch, "Type mismatch in module QUINZELO at address 1000:00D0"},
        {static_cast<ErrorCode>(99), "Unprintable error in module QUINZELO at address 1000:0630"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report);
        FrameFixture<FakePlatform> f;
        const int status = f.frame.run([&] {
            // Starting in mid-row shows the line break that precedes the report; the one behind it
            // leaves the cursor at the start of row 7.
            f.screen.locate_cursor(5, 10);
            throw RunTimeError{c.code};
        });
        EXPECT_EQ(status, 1);
        EXPECT_EQ(f.platform.console, "\r\n" + c.report + "\r\n");
        // On the screen the report stands on the row below the cursor.
        EXPECT_EQ(f.row_text(6, 1, static_cast<int>(c.report.size()) + 1), c.report + " ");
        EXPECT_EQ(f.screen.cursor_row(), 7);
        EXPECT_EQ(f.screen.cursor_column(), 1);
        EXPECT_EQ(f.steps_run, f.all_steps);
    }
}

TEST(ProgramFrame, InteractiveErrorReportWaitsForANewKeyThenEnds) {
    FrameFixture<InteractivePlatform> f;
    f.type("a");                                    // typed ahead, at 1000
    f.platform.queue(50000, character_press('b'));  // during the delay: discarded too
    f.platform.queue(900000, character_press('c'));
    const int status = f.frame.run([&] {
        f.take_keys(1);
        throw RunTimeError{ErrorCode::overflow};
    });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(f.platform.console,
              "\r\nOverflow in module QUINZELO at address 1000:0060\r\n"
              "\r\nHit any key to return to system\r\n");
    // Neither of the earlier keys ended the wait, and the key that did is taken from the buffer as
    // well.
    EXPECT_GE(f.ended_at, 900000u);
    EXPECT_TRUE(f.keyboard.empty());
    EXPECT_EQ(f.steps_run, f.all_steps);
    // From row 1 the report's two line breaks lead to row 3, and the one before the prompt to row
    // 4.
    EXPECT_EQ(f.row_text(4, 1, 31), "Hit any key to return to system");
}

TEST(ProgramFrame, HostStoppingWhileTheReportWaitsStillRunsTheEndStepsAndKeepsStatus1) {
    FrameFixture<InteractivePlatform> f;
    // No key is queued, so the wait cannot end by a key press. The status of the error outlives
    // the host's stop.
    const int status = f.frame.run([] { throw RunTimeError{ErrorCode::illegal_function_call}; });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(f.steps_run, f.all_steps);
}

TEST(ProgramFrame, BreakEndingWritesBreakBehindTheTypedTextAndEndsWithStatus0) {
    FrameFixture<FakePlatform> f;
    f.type("12");
    // Home moves the editing cursor back to the start of the input, so *Break* written at the
    // cursor would cover the 12.
    f.press(PcKey::home);
    f.press(PcKey::c, {.ctrl = true});
    const int status =
        f.frame.run([&] { input_integer(f.keyboard, f.screen, "Schwierigkeitsgrad (1 - 5): "); });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(f.platform.console, "*Break*");
    // 28 characters of prompt, 2 typed and 7 of *Break* make 37; the 38th cell is still blank.
    EXPECT_EQ(f.row_text(1, 1, 38), "Schwierigkeitsgrad (1 - 5): 12*Break* ");
    EXPECT_EQ(f.steps_run, f.all_steps);
}

TEST(ProgramFrame, InteractiveBreakEndingAsksForAKey) {
    FrameFixture<InteractivePlatform> f;
    f.screen.locate_cursor(18, 16);
    f.type("3");
    f.press(key_press(PcKey::pause, {.ctrl = true}));
    f.platform.queue(2000, character_press('9'));  // typed ahead behind the break
    f.platform.queue(800000, character_press('x'));
    const int status = f.frame.run([&] { read_line(f.keyboard, f.screen); });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(f.platform.console, "*Break*\r\nHit any key to return to system\r\n");
    EXPECT_EQ(f.row_text(18, 16, 8), "3*Break*");
    EXPECT_EQ(f.row_text(19, 1, 31), "Hit any key to return to system");
    // The 9 queued for 2000 did not count as the answer; the wait lasted until the x.
    EXPECT_GE(f.ended_at, 800000u);
}

TEST(ProgramFrame, NormalEndsAndHostStops) {
    struct Case {
        const char* name;
        std::function<void(ProgramFrame&)> game;
        int status;
    };
    // These endings print nothing on the console, and the number inside HostStop comes back as the
    // status.
    const Case cases[] = {
        {"end_program", [](ProgramFrame& frame) { frame.end_program(); }, 0},
        {"the game returns", [](ProgramFrame&) {}, 0},
        {"the host stops", [](ProgramFrame&) { throw HostStop{3}; }, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameFixture<FakePlatform> f;
        EXPECT_EQ(f.frame.run([&] { c.game(f.frame); }), c.status);
        EXPECT_EQ(f.steps_run, f.all_steps);
        EXPECT_EQ(f.platform.console, "");
    }
}

TEST(ProgramFrame, EndStepsRunOnceEachEvenWhenTheHostStopsDuringOne) {
    FrameFixture<FakePlatform> f;
    int stops = 0;
    f.frame.add_end_step([&] {
        ++stops;
        // A stop thrown by an end step must neither skip the steps behind it nor replace status 1
        // with its own 0.
        throw HostStop{0};
    });
    f.frame.add_end_step([&] { f.steps_run.push_back("last"); });
    EXPECT_EQ(f.frame.run([&] { throw RunTimeError{ErrorCode::overflow}; }), 1);
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(f.steps_run, (std::vector<std::string>{"tones", "display", "hooks", "last"}));
}

}  // namespace
}  // namespace quinzelot
