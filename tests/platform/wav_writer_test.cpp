#include "platform/host/wav_writer.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/host/speaker_synth.h"
#include "support/temp_dir.h"

namespace quinzelot {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A path in a folder of this process's own: the system's temporary folder is shared with every
// other run of these tests (the other build's, another checkout's), which would write the same
// names at the same time.
std::string temp_path(const std::string& name) {
    static const testing::TempDir folder;
    return folder.file(name);
}

Bytes read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

std::uint32_t le(const Bytes& b, std::size_t at, int bytes) {
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) {
        value = value << 8 | b.at(at + static_cast<std::size_t>(i));
    }
    return value;
}

std::string tag(const Bytes& b, std::size_t at) {
    return std::string(b.begin() + static_cast<std::ptrdiff_t>(at),
                       b.begin() + static_cast<std::ptrdiff_t>(at + 4));
}

// Checks the header of a 16-bit mono 48 kHz file and returns its samples.
std::vector<std::int16_t> samples_of(const Bytes& b) {
    EXPECT_EQ(tag(b, 0), "RIFF");
    EXPECT_EQ(le(b, 4, 4), b.size() - 8);
    EXPECT_EQ(tag(b, 8), "WAVE");
    EXPECT_EQ(tag(b, 12), "fmt ");
    EXPECT_EQ(le(b, 16, 4), 16u);
    EXPECT_EQ(le(b, 20, 2), 1u);
    EXPECT_EQ(le(b, 22, 2), 1u);
    EXPECT_EQ(le(b, 24, 4), 48000u);
    EXPECT_EQ(le(b, 28, 4), 96000u);
    EXPECT_EQ(le(b, 32, 2), 2u);
    EXPECT_EQ(le(b, 34, 2), 16u);
    EXPECT_EQ(tag(b, 36), "data");
    EXPECT_EQ(le(b, 40, 4), b.size() - 44);
    std::vector<std::int16_t> samples;
    for (std::size_t at = 44; at + 1 < b.size(); at += 2) {
        samples.push_back(static_cast<std::int16_t>(le(b, at, 2)));
    }
    return samples;
}

TEST(WavWriter, StreamsSynthesisedSoundAndFixesTheSizesAtClose) {
    SpeakerSynth synth(SpeakerModel::raw);
    synth.note(2048, 1852);
    synth.off(2048 * 40);
    std::vector<std::int16_t> pcm = {-32768, 32767, -1, 1};
    const std::string path = temp_path("tone.wav");
    WavWriter wav(path);
    wav.write(pcm);
    // Rendered and written piece by piece, as a run produces it.
    for (MachineTime t = 0; t < 2048 * 200; t += 5000) {
        const std::size_t from = pcm.size();
        synth.render_until(t, pcm);
        wav.write(std::span(pcm).subspan(from));
    }
    wav.close();
    ASSERT_GT(pcm.size(), 10000u);  // well past the chunk the writer converts at a time
    EXPECT_EQ(samples_of(read_file(path)), pcm);
}

TEST(WavWriter, AFileWithNoSamplesIsAValidEmptyWav) {
    const std::string path = temp_path("empty.wav");
    {
        WavWriter wav(path);  // closed by its destructor
    }
    const Bytes bytes = read_file(path);
    EXPECT_EQ(bytes.size(), 44u);
    EXPECT_TRUE(samples_of(bytes).empty());
}

TEST(WavWriter, FailuresAreReportedWithTheFileName) {
    const std::string missing = temp_path("no-such-directory/out.wav");
    try {
        WavWriter wav(missing);
        FAIL() << "created a file in a missing directory";
    } catch (const WavWriteError& error) {
        EXPECT_NE(std::string(error.what())
                      .find("cannot write the WAV file " + missing + ": No such file"),
                  std::string::npos)
            << error.what();
    }

    if (!std::filesystem::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full to fill";
    }
    // The header is written as the file is made, so a full device is known at once.
    try {
        WavWriter full("/dev/full");
        full.write(std::vector<std::int16_t>(48000, 7));
        full.close();
        FAIL() << "a full device took the samples";
    } catch (const WavWriteError& error) {
        EXPECT_NE(
            std::string(error.what()).find("cannot write the WAV file /dev/full: No space left"),
            std::string::npos)
            << error.what();
    }
}

// Writes blocks of a second of samples into `path` in a child process that may write files of
// at most `limit_bytes`, as on a disk that fills up; returns the child's exit status: 0 when a
// write failed with a message and a later one was refused, 1 otherwise.
int write_until_the_file_is_full(const std::string& path, rlim_t limit_bytes) {
    const pid_t child = fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{limit_bytes, limit_bytes};
        setrlimit(RLIMIT_FSIZE, &limit);
        const std::vector<std::int16_t> second(48000, 1000);
        WavWriter wav(path);
        bool said = false;
        for (int i = 0; i < 10 && !said; ++i) {
            try {
                wav.write(second);
            } catch (const WavWriteError& error) {
                said =
                    std::string(error.what()).find("up to where it stopped") != std::string::npos;
            }
        }
        bool refused = false;
        try {
            wav.write(second);
        } catch (const WavWriteError&) {
            refused = true;
        }
        _exit(said && refused ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A disk that fills up in the middle of a block leaves a file of the whole blocks written
// before, whose header gives exactly those samples.
TEST(WavWriter, AFileCutShortByAFullDiskPlaysUpToItsLastWholeBlock) {
    const std::string path = temp_path("full.wav");
    ASSERT_EQ(write_until_the_file_is_full(path, 44 + 96000 * 2 + 5000), 0);
    const Bytes bytes = read_file(path);
    EXPECT_EQ(bytes.size(), 44u + 96000u * 2u);
    EXPECT_EQ(samples_of(bytes), std::vector<std::int16_t>(96000, 1000));
}

// A writer killed while it writes leaves a header at most a second of sound behind the samples
// that follow it.
TEST(WavWriter, TheHeaderIsBroughtUpToDateEverySecondOfSound) {
    const std::string path = temp_path("growing.wav");
    WavWriter wav(path);
    const std::vector<std::int16_t> tenth(4800, -3);
    for (int i = 0; i < 25; ++i) {
        wav.write(tenth);
        const Bytes bytes = read_file(path);
        const std::uint32_t declared = le(bytes, 40, 4);
        EXPECT_LE(bytes.size() - 44 - declared, 96000u) << i;
        EXPECT_EQ(le(bytes, 4, 4), declared + 36) << i;
        EXPECT_EQ(declared % 2, 0u) << i;
    }
    EXPECT_GE(le(read_file(path), 40, 4), 2u * 96000u);
    wav.close();
    EXPECT_EQ(samples_of(read_file(path)).size(), 25u * 4800u);
}

}  // namespace
}  // namespace quinzelot
