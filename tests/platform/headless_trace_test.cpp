/*
 * Checks the text a speaker trace leaves on disk, and the message given when its file cannot be
 * created.
 */
#include "platform/headless/speaker_trace.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace quinzelot {
namespace {

using testing::read_file;
using testing::TempDir;

TEST(HeadlessTrace, OneLinePerEventWithTheToneTickCountedFromStart) {
    TempDir dir;
    std::string error;
    std::unique_ptr<SpeakerTrace> trace = SpeakerTrace::open(dir.file("t"), error);
    ASSERT_NE(trace, nullptr) << error;
    trace->bell(0);
    trace->note(2047, 1193, 1);       // still tone tick 0
    trace->note(2048, 65535, 65535);  // tick 1
    // A tick is 2048 units of machine time and the division rounds down: 20485 / 2048 gives 10.
    trace->off(10 * 2048 + 5);
    // 2^40 / 2048 = 2^29 = 536870912, so the time must keep more than 32 bits until it is divided.
    trace->note(MachineTime{1} << 40, 2, 0);
    // The file is read only after finish, whose own time adds no line.
    EXPECT_EQ(trace->finish(MachineTime{1} << 41), std::nullopt);
    EXPECT_EQ(read_file(dir.file("t")),
              "bell 0\n"
              "tone 0 1193 1\n"
              "tone 1 65535 65535\n"
              "off 10\n"
              "tone 536870912 2 0\n");
}

TEST(HeadlessTrace, ATraceThatCannotBeOpenedSaysSo) {
    TempDir dir;
    std::string error;
    const std::string path = dir.file("missing/t");
    EXPECT_EQ(SpeakerTrace::open(path, error), nullptr);
    EXPECT_EQ(error, "cannot write the trace file " + path + ": No such file or directory");
}

}  // namespace
}  // namespace quinzelot
