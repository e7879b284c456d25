// The files a run writes, tried on the built program: no output may land on the script or on
// another output, a run that never starts leaves every file as it was, and a disk that fills up
// leaves no file cut short under its name.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace quinzelot {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::run_program;
using testing::TempDir;
using testing::write_file;

// A snapshot of a folder as name and content, not going into subfolders. The map is sorted by
// name, so two snapshots compare equal whatever order the system lists the entries in, and a file
// added, removed or changed makes them differ.
std::map<std::string, std::string> files_in(const fs::path& directory) {
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
        files[entry.path().filename().string()] = read_file(entry.path());
    }
    return files;
}

constexpr std::string_view kScript = "wait 200\ntype 1\n";

TEST(OutputFiles, AnOutputOnTheScriptOrOnAnotherOutputIsRefusedBeforeAnythingRuns) {
    struct Case {
        std::vector<std::string> arguments;
        std::string script_lines;  // after kScript
        std::string message;
    };
    // The same file is reached by a different spelling, a symbolic link, a hard link and a path
    // through another folder, so comparing the names as text would miss most of these. Some
    // outputs, such as x and rec, do not exist yet, so two names must be recognised as one file
    // before either is created. The last three cases take an output name from the script itself,
    // and their messages start with its line.
    const Case cases[] = {
        {{"--record", "script"}, "", "the recording script and the script script are one file"},
        {{"--trace", "x", "--wav", "x"}, "", "the WAV file x and the trace file x are one file"},
        {{"--wav", "./script"}, "", "the WAV file ./script and the script script are one file"},
        {{"--trace", "linked"}, "", "the trace file linked and the script script are one file"},
        {{"--trace", "hard"}, "", "the trace file hard and the script script are one file"},
        {{"--record", "rec", "--trace", "keep/../rec"},
         "",
         "the recording rec and the trace file keep/../rec are one file"},
        {{},
         "screenshot script\n",
         "script:3: the screenshot script and the script script are one file"},
        {{"--trace", "t"},
         "text t\n",
         "script:3: the text dump t and the trace file t are one file"},
        {{"--record", "kept"},
         "frame ./kept\n",
         "script:3: the frame ./kept and the recording kept are one file"},
    };
    for (const Case& c : cases) {
        TempDir directory;
        const std::string script = std::string(kScript) + c.script_lines;
        write_file(directory.path() / "script", script);
        write_file(directory.path() / "kept", "an earlier recording\n");
        // Without this folder the path keep/../rec would lead nowhere, since the system looks up
        // keep before it goes back up.
        fs::create_directory(directory.path() / "keep");
        // The relative target is resolved from the folder of the link, so it means the script
        // beside it.
        fs::create_symlink("script", directory.path() / "linked");
        fs::create_hard_link(directory.path() / "script", directory.path() / "hard");
        // Taken after the setup and before the run. The comparison at the end then catches a
        // script that was overwritten, an earlier recording that was emptied, and also a new file
        // left by a refused run.
        const std::map<std::string, std::string> before = files_in(directory.path());
        std::vector<std::string> arguments{"--headless", "script"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const testing::ProgramRun run = run_program(QUINZELOT_PROGRAM, arguments, directory.path());
        EXPECT_EQ(run.exit_status, 2) << c.message;
        EXPECT_EQ(run.err, "quinzelot: " + c.message + "\n");
        EXPECT_EQ(files_in(directory.path()), before) << c.message;
    }
}

// A recording, trace or WAV file is made only when the program starts: a run that stops at a
// bad script or a missing folder leaves an earlier file of that name as it was.
TEST(OutputFiles, ARunThatNeverStartsLeavesEarlierFilesAsTheyWere) {
    struct Case {
        std::string script;
        std::vector<std::string> arguments;
        std::string message;
    };
    // In the second and third case the outputs named first could be opened without trouble, and
    // only the last one has a missing folder. Opening each file for writing as it is reached would
    // already have emptied the earlier ones when the failure comes.
    const Case cases[] = {
        {"wait 10\nclick\n",
         {"--record", "old", "--trace", "old.trace", "--wav", "old.wav"},
         "script:2: unknown command \"click\"\n"},
        {"wait 10\n",
         {"--record", "old", "--trace", "old.trace", "--wav", "no/such/folder/new.wav"},
         "quinzelot: cannot write the WAV file no/such/folder/new.wav: No such file or "
         "directory\n"},
        {"wait 10\n",
         {"--trace", "old.trace", "--record", "no/such/folder/rec"},
         "quinzelot: cannot write the recording no/such/folder/rec: No such file or directory\n"},
    };
    for (const Case& c : cases) {
        TempDir directory;
        write_file(directory.path() / "script", c.script);
        // Made in every case, under the names that the arguments use, so each output that could be
        // written has something to lose.
        for (const char* name : {"old", "old.trace", "old.wav"}) {
            write_file(directory.path() / name, "earlier\n");
        }
        const std::map<std::string, std::string> before = files_in(directory.path());
        std::vector<std::string> arguments{"--headless", "script"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const testing::ProgramRun run = run_program(QUINZELOT_PROGRAM, arguments, directory.path());
        // Status 2 stands for a run that was refused before it started; a run that fails on the
        // way ends with 1, as in the full disk test below.
        EXPECT_EQ(run.exit_status, 2) << c.message;
        EXPECT_EQ(run.err, c.message);
        EXPECT_EQ(files_in(directory.path()), before) << c.message;
    }
}

// A disk that fills up (a limit on the size of files here) in the middle of a run: a stream ends
// with its last whole line, and the message says so; a screen file is never left half written
// under its name, and the file that was there stays.
TEST(OutputFiles, AFullDiskLeavesStreamsWholeUpToTheirLastLineAndScreenFilesAsTheyWere) {
    // file is the output looked at afterwards, and limit_bytes is the size at which writing to it
    // starts to fail. The limit must be smaller than what the script produces, or the run would
    // simply succeed.
    struct Case {
        std::string script;
        std::vector<std::string> arguments;
        std::string file;
        std::uint64_t limit_bytes;
        std::string message;
    };
    // Key presses, mouse clicks and long waits give the trace and the recording enough events to
    // pass 1000 and 200 bytes.
    const std::string shooting =
        "wait 200\ntype 1\nkey Enter\nwait 700\nmouse 160 100 1\n"
        "wait 3000\nmouse 160 100 0\nwait 10\nmouse 90 100 1\n"
        "wait 3000\n";
    const Case cases[] = {
        {shooting,
         {"--trace", "trace"},
         "trace",
         1000,
         "quinzelot: cannot write the trace file trace: File too large; it holds the lines up "
         "to then, each whole\n"},
        {shooting,
         {"--record", "recording"},
         "recording",
         200,
         "quinzelot: cannot write the recording recording: File too large; it replays up to its "
         "last whole event\n"},
        {"wait 300\nscreenshot shot.png\n",
         {},
         "shot.png",
         300,
         "quinzelot: script:2: cannot write the screenshot shot.png: File too large\n"},
    };
    for (const Case& c : cases) {
        TempDir directory;
        write_file(directory.path() / "script", c.script);
        // Stands in for an earlier screenshot. The test writes it itself, so the limit set below
        // for the program does not touch it.
        write_file(directory.path() / "shot.png", "the shot before\n");
        std::vector<std::string> arguments{"--headless", "script"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        testing::ProgramSetup setup;
        // Going over a file size limit gives the system error "File too large", where a disk that
        // is really full gives "No space left on device". The messages above therefore carry the
        // first text.
        setup.file_size_limit = c.limit_bytes;
        const testing::ProgramRun run =
            run_program(QUINZELOT_PROGRAM, arguments, directory.path(), setup);
        EXPECT_EQ(run.exit_status, 1) << c.file;
        EXPECT_EQ(run.err, c.message);
        const std::string written = read_file(directory.path() / c.file);
        if (c.file == "shot.png") {
            EXPECT_EQ(written, "the shot before\n");
            // Only the script and the old screenshot may be there. A third entry would be a
            // temporary file that the failed write did not remove.
            EXPECT_EQ(files_in(directory.path()).size(), 2u) << "a part file was left";
        } else {
            // The lower bound shows that the lines before the failure were kept: with a limit of
            // 1000 the trace must hold 501 to 1000 bytes. The final line end shows that the line
            // that did not fit was not left in part.
            EXPECT_GT(written.size(), c.limit_bytes / 2) << c.file;
            EXPECT_LE(written.size(), c.limit_bytes) << c.file;
            EXPECT_TRUE(written.ends_with("\n")) << c.file;
        }
    }
}

TEST(OutputFiles, HelpAndVersionOnAFullDiskSayTheyCouldNotBeWritten) {
    // /dev/full is a Linux device on which each write fails for lack of space. Other systems may
    // not have it, and there the test is skipped.
    if (!fs::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full";
    }
    for (const char* option : {"--help", "--version"}) {
        TempDir directory;
        testing::ProgramSetup setup;
        setup.output_to = "/dev/full";
        const testing::ProgramRun run =
            run_program(QUINZELOT_PROGRAM, {option}, directory.path(), setup);
        // Output this short can sit in a buffer until the program ends, so the failure may show
        // only at the last flush. A program that does not check that flush would end with 0.
        EXPECT_EQ(run.exit_status, 1) << option;
        EXPECT_EQ(run.err, "quinzelot: cannot write the standard output: No space left on device\n")
            << option;
    }
}

}  // namespace
}  // namespace quinzelot
