// Signals sent to the built program while it runs headless: a stop signal ends the run through
// the program's end steps with every file finished; a SIGKILL leaves a recording that replays
// up to the last event taken; a closed standard output loses that output and nothing else.
#include <gtest/gtest.h>

#include <csignal>

#include "support/parsed_script.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace quinzelot {
namespace {

using testing::read_file;
using testing::run_program;
using testing::TempDir;
using testing::write_file;

// Keys at the prompt, then a day of machine time: far longer than a test waits, so the run is
// still going when the signal comes.
constexpr std::string_view kLongRun = "wait 200\ntype 12\nkey Backspace\nwait 86400000\n";

std::uint32_t le32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = value << 8 | static_cast<unsigned char>(bytes.at(at + static_cast<std::size_t>(i)));
    }
    return value;
}

// Whether a recording, read as a script, gives back the keys typed before the signal.
void expect_a_recording_of_the_keys(const std::string& recording) {
    const testing::ParsedScript replay = testing::parsed("recording", recording);
    EXPECT_EQ(replay.error, "");
    EXPECT_NE(recording.find("press 1\n"), std::string::npos) << recording;
    EXPECT_NE(recording.find("keycode up 0E\n"), std::string::npos) << recording;  // Backspace
}

// `signal` sent once the recording holds the last key of kLongRun.
testing::ProgramSetup signal_after_the_keys(int signal) {
    testing::ProgramSetup setup;
    setup.signal = signal;
    setup.signal_when = "recording";
    setup.signal_when_holds = "keycode up 0E\n";
    return setup;
}

TEST(StopSignals, EndTheRunThroughItsEndStepsWithEveryFileFinished) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        TempDir directory;
        write_file(directory.path() / "script", std::string(kLongRun));
        const testing::ProgramRun run = run_program(
            QUINZELOT_PROGRAM,
            {"--headless", "script", "--trace", "trace", "--wav", "wav", "--record", "recording"},
            directory.path(), signal_after_the_keys(signal));
        EXPECT_EQ(run.exit_status, 128 + signal) << signal << ": " << run.err;
        EXPECT_EQ(run.err, "") << signal;
        const std::string wav = read_file(directory.path() / "wav");
        ASSERT_GE(wav.size(), 44u) << signal;
        EXPECT_EQ(le32(wav, 40), wav.size() - 44) << signal << ": the header gives every sample";
        EXPECT_EQ(le32(wav, 4), wav.size() - 8) << signal;
        const std::string recording = read_file(directory.path() / "recording");
        expect_a_recording_of_the_keys(recording);
        // The end steps wrote the wait up to the moment the run ended.
        EXPECT_TRUE(recording.ends_with("clk\n") && recording.rfind("\nwait ") != std::string::npos)
            << signal << ": " << recording;
    }
}

// Killed without a chance to finish anything, the program leaves every event it took in its
// recording, which replays up to there.
TEST(StopSignals, ARecordingOfARunKilledOutrightReplaysUpToItsLastEvent) {
    TempDir directory;
    write_file(directory.path() / "script", std::string(kLongRun));
    const testing::ProgramRun killed =
        run_program(QUINZELOT_PROGRAM, {"--headless", "script", "--record", "recording"},
                    directory.path(), signal_after_the_keys(SIGKILL));
    EXPECT_EQ(killed.killed_by, SIGKILL);
    const std::string recording = read_file(directory.path() / "recording");
    expect_a_recording_of_the_keys(recording);
    write_file(directory.path() / "replay", recording + "text replayed.txt\n");
    const testing::ProgramRun replay =
        run_program(QUINZELOT_PROGRAM, {"--headless", "replay"}, directory.path());
    EXPECT_EQ(replay.exit_status, 0) << replay.err;
    // "12" typed and the 2 taken back again: the prompt shows the 1 alone.
    const std::string screen = read_file(directory.path() / "replayed.txt");
    EXPECT_NE(screen.find("(1 - 5): 1\n"), std::string::npos) << screen;
}

// A closed standard output (the reader of a pipe gone) loses the program's report and nothing
// else: the run goes to its end, its files are finished, and the status says output was lost.
testing::ProgramSetup closed_output() {
    testing::ProgramSetup setup;
    setup.output_to_closed_pipe = true;
    return setup;
}

TEST(StopSignals, AClosedStandardOutputIsNoSignalToDie) {
    TempDir directory;
    write_file(directory.path() / "script", "wait 200\ntype 12\nwait 100\nkey Ctrl+C\nwait 100\n");
    const testing::ProgramRun run =
        run_program(QUINZELOT_PROGRAM, {"--headless", "script", "--wav", "wav"}, directory.path(),
                    closed_output());
    EXPECT_EQ(run.killed_by, 0);
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.err, "quinzelot: the standard output was lost: Broken pipe\n");
    const std::string wav = read_file(directory.path() / "wav");
    ASSERT_GE(wav.size(), 44u);
    EXPECT_EQ(le32(wav, 40), wav.size() - 44);
}

}  // namespace
}  // namespace quinzelot
