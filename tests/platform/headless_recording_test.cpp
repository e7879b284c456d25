#include <gtest/gtest.h>

#include <sstream>

#include "platform/headless/recording_platform.h"
#include "platform/headless/script.h"
#include "platform/host/pc_keyboard.h"
#include "support/parsed_script.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace quinzelot {
namespace {

using testing::read_file;
using testing::run_program;
using testing::TempDir;
using testing::write_file;

// Every kind of event comes back from the line written for it, exactly.
TEST(Recording, EachEventsLineParsesBackToTheSameEvent) {
    const InputEvent events[] = {
        MouseState{-5, 199, 3},
        character_press('j'),
        character_release('j'),
        character_press('#'),
        character_press(0x81),  // typed on the keypad: no name
        key_press(PcKey::enter, {}),
        key_press(PcKey::right, {.ctrl = true}),
        key_release(PcKey::right),
        key_press(PcKey::pause, {.ctrl = true}),
        key_press(PcKey::left_shift, {}),
        key_press(PcKey::a, {.shift = true}),
        key_press(PcKey::keypad_enter, {}),
    };
    for (const InputEvent& event : events) {
        const std::string line = script_line_for(event);
        const testing::ParsedScript parsed = testing::parsed("recording", line + "\n");
        ASSERT_EQ(parsed.error, "") << line;
        ASSERT_EQ(parsed.script.lines.size(), 1u) << line;
        const ScriptCommand& command = parsed.script.lines[0].command;
        if (const auto* mouse = std::get_if<MouseCommand>(&command)) {
            EXPECT_EQ(InputEvent{mouse->state}, event) << line;
        } else {
            const std::span<const KeyEvent> keys =
                parsed.script.events_of(std::get<KeysCommand>(command));
            ASSERT_EQ(keys.size(), 1u) << line;
            EXPECT_EQ(InputEvent{keys[0]}, event) << line;
        }
    }
    EXPECT_EQ(script_line_for(character_release('j')), "release j");
    EXPECT_EQ(script_line_for(key_press(PcKey::right, {})), "keycode down E0 4D E0 4D");
}

TEST(Recording, ClockLineComesFirstAndOnce) {
    const testing::ParsedScript good =
        testing::parsed("s", "# made at night\nclock 23:59:50.00\nwait 5\n");
    EXPECT_EQ(good.error, "");
    EXPECT_EQ(good.script.start_time_of_day_hundredths, 8639000u);
    EXPECT_EQ(testing::parsed("s", "wait 5\nclock 10:00:00.00\n").error,
              "s:2: clock comes once, before every other command");
    EXPECT_EQ(testing::parsed("s", "clock 24:00:00.00\n").error,
              "s:1: clock takes a time of day HH:MM:SS.cc from 00:00:00.00 to 23:59:59.99");
    EXPECT_EQ(format_time_of_day(8639999), "23:59:59.99");
}

// The shots a trace holds: each begins with its one-tick note for row 198, 644 Hz.
int shots_in(const std::string& trace) {
    int shots = 0;
    std::istringstream lines(trace);
    for (std::string line; std::getline(lines, line);) {
        shots += line.starts_with("tone ") && line.ends_with(" 1852 1") ? 1 : 0;
    }
    return shots;
}

// A session of play recorded and replayed gives the same picture and the same sounds: the
// targets, the shots and their hits all depend on when each input arrived. Clicks whose press
// and release come at one instant are held for the game's reads; the recording gives each
// change at the time the machine took it.
TEST(Recording, AReplayedRecordingGivesTheSameScreensAndSounds) {
    struct Session {
        std::string name;
        std::string input;
        int shots;
    };
    const std::string same_instant_click = "mouse 80 199 1\nmouse 80 199 0\n";
    const Session sessions[] = {
        {"clicks held down",
         "wait 100\ntype 2\nkey Enter\nwait 300\nmouse 30 40 3\nwait 100\nmouse 30 40 1\n"
         "wait 40\nmouse 120 40 0\nwait 500\nmouse 160 40 1\nwait 2000\nmouse 200 40 0\n"
         "wait 20000\nkey Space\nwait 100\nkey x\nwait 100\nkey j\nwait 1500\n",
         0},
        {"clicks at one instant",
         "wait 100\ntype 4\nkey Enter\nwait 300\n" + same_instant_click + "wait 1500\n" +
             same_instant_click + "wait 400\n" + same_instant_click + same_instant_click +
             "wait 150\n" + same_instant_click + "wait 3000\n",
         4},
    };
    for (const Session& session : sessions) {
        SCOPED_TRACE(session.name);
        TempDir directory;
        write_file(directory.path() / "session", session.input + "screenshot first.png\n");
        const auto first = run_program(QUINZELOT_PROGRAM,
                                       {"--headless", "session", "--record", "recording", "--clock",
                                        "21:30:00.50", "--trace", "first.trace"},
                                       directory.path());
        ASSERT_EQ(first.exit_status, 0) << first.err;

        const std::string recording = read_file(directory.path() / "recording");
        EXPECT_NE(recording.find("clock 21:30:00.50\n"), std::string::npos);
        write_file(directory.path() / "replay", recording + "screenshot second.png\n");
        const auto second =
            run_program(QUINZELOT_PROGRAM, {"--headless", "replay", "--trace", "second.trace"},
                        directory.path());
        ASSERT_EQ(second.exit_status, 0) << second.err;

        const std::string first_trace = read_file(directory.path() / "first.trace");
        EXPECT_GT(first_trace.size(), 1000u);  // targets were placed and shots fired
        if (session.shots > 0) {
            EXPECT_EQ(shots_in(first_trace), session.shots);
        }
        EXPECT_EQ(read_file(directory.path() / "second.trace"), first_trace);
        const std::string first_picture = read_file(directory.path() / "first.png");
        ASSERT_FALSE(first_picture.empty());
        EXPECT_EQ(read_file(directory.path() / "second.png"), first_picture);
    }
}

// A folder that is missing is found before the program starts; a full disk only once the
// recording is written, and the run that went on meanwhile ends with status 1.
TEST(Recording, ARecordingThatCannotBeWrittenIsAnError) {
    struct Case {
        std::string path;
        int exit_status;
        std::string err;
    };
    const Case cases[] = {
        {"missing/recording", 2,
         "quinzelot: cannot write the recording missing/recording: No such file or directory\n"},
        {"/dev/full", 1,
         "quinzelot: cannot write the recording /dev/full: No space left on device\n"},
    };
    TempDir directory;
    write_file(directory.path() / "session", "wait 10\n");
    for (const Case& c : cases) {
        const auto run = run_program(
            QUINZELOT_PROGRAM, {"--headless", "session", "--record", c.path}, directory.path());
        EXPECT_EQ(run.exit_status, c.exit_status) << c.path;
        EXPECT_EQ(run.err, c.err) << c.path;
    }
}

}  // namespace
}  // namespace quinzelot
