#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <stdexcept>
#include <string>

namespace quinzelot {

// A WAV file could not be written; the message names the file and the cause.
struct WavWriteError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Streams 16-bit mono 48 kHz PCM into a WAV file; the header's sizes are filled in at close.
// Every failure is a WavWriteError, after which the file is closed and takes no more samples.
class WavWriter {
  public:
    static constexpr std::uint32_t kSampleRateHz = 48000;

    // Creates (or empties) the file at `path`.
    explicit WavWriter(std::string path);
    // Closes a file still open, without a word on failure: call close() to learn of one.
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // Appends `samples` to the file.
    void write(std::span<const std::int16_t> samples);
    // Writes the final sizes into the header and closes the file.
    void close();

  private:
    [[noreturn]] void fail(const std::string& what);
    void write_bytes(const void* bytes, std::size_t count);
    void write_header();

    std::string m_path;
    std::FILE* m_file = nullptr;
    std::uint32_t m_data_bytes = 0;
};

}  // namespace quinzelot
