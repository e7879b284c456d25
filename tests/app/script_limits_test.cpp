// Scripts that would take the machine: an endless file, one too large, one whose lines need
// more memory than there is. Each is refused with one line, never grown into until the system
// steps in.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace quinzelot {
namespace {

using testing::run_program;
using testing::TempDir;

TEST(ScriptLimits, AnEndlessOrTooLargeScriptIsRefusedWhileItIsRead) {
    TempDir directory;
    const testing::ProgramRun endless =
        run_program(QUINZELOT_PROGRAM, {"--headless", "/dev/zero"}, directory.path());
    EXPECT_EQ(endless.exit_status, 2);
    EXPECT_EQ(endless.err, "/dev/zero:1: the line is longer than 65536 bytes\n");

    // 256 MiB of empty lines and then some: refused at the line of the first byte too many.
    {
        std::ofstream large(directory.file("large"), std::ios::binary);
        const std::string lines = std::string(1 << 20, '\n');
        for (int mebibyte = 0; mebibyte < 257; ++mebibyte) {
            large << lines;
        }
    }
    const testing::ProgramRun large =
        run_program(QUINZELOT_PROGRAM, {"--headless", "large"}, directory.path());
    EXPECT_EQ(large.exit_status, 2);
    EXPECT_EQ(large.err, "large:268435457: the script is larger than 256 MiB\n");
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUINZELOT_UNDER_ADDRESS_SANITIZER
#endif
#endif

// Running out of memory is one line saying what could not be done, never a bare
// std::bad_alloc. Not under AddressSanitizer: it reserves far more address space than the limit
// leaves, and its operator new never throws std::bad_alloc (out of memory, under any of its own
// limits too, it reports the allocation and ends the process), so there is no path to test.
TEST(ScriptLimits, RunningOutOfMemoryIsOneLineSayingWhatCouldNotBeDone) {
#ifdef QUINZELOT_UNDER_ADDRESS_SANITIZER
    GTEST_SKIP() << "AddressSanitizer needs more address space than the limit leaves";
#else
    TempDir directory;
    {
        // 56 MiB of short lines, each a command of its own: about 300 MiB of address space to
        // read, where the program starts in 16 MiB.
        std::ofstream script(directory.file("script"), std::ios::binary);
        std::string lines;
        for (int i = 0; i < 1 << 17; ++i) {
            lines += "wait 0\n";
        }
        for (int i = 0; i < 64; ++i) {
            script << lines;
        }
    }
    testing::ProgramSetup setup;
    setup.address_space_limit = std::uint64_t{128} << 20;
    const testing::ProgramRun run =
        run_program(QUINZELOT_PROGRAM, {"--headless", "script"}, directory.path(), setup);
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.err, "quinzelot: not enough memory to read the script\n");
#endif
}

}  // namespace
}  // namespace quinzelot
