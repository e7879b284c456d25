#include "platform/host/wav_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/host/speaker_synth.h"

namespace quinzelot {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::string temp_path(const std::string& name) {
    return (std::filesystem::path(::testing::TempDir()) / name).string();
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
    WavWriter full("/dev/full");
    const std::vector<std::int16_t> second(48000, 7);
    try {
        full.write(second);
        full.close();
        FAIL() << "a full device took the samples";
    } catch (const WavWriteError& error) {
        EXPECT_NE(
            std::string(error.what()).find("cannot write the WAV file /dev/full: No space left"),
            std::string::npos)
            << error.what();
    }
    EXPECT_THROW(full.write(second), WavWriteError);  // closed after the failure
}

}  // namespace
}  // namespace quinzelot
