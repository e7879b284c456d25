#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

#include "platform/host/record_file.h"

namespace quinzelot {

// A WAV file could not be written; the message names the file and the cause.
struct WavWriteError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Streams 16-bit mono 48 kHz PCM into a WAV file. The header's sizes are brought up to date at
// least once a second of sound and at close, so that a file whose writer was killed still plays
// up to the last second or so it was given. Every failure is a WavWriteError, after which the
// file holds the whole blocks of samples written before, with a header that says so, and takes
// no more samples.
class WavWriter {
  public:
    static constexpr std::uint32_t kSampleRateHz = 48000;

    // Creates (or empties) the file at `path`.
    explicit WavWriter(std::string path);
    // Closes a file still open, without a word on failure: call close() to learn of one.
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // Appends `samples` to the file as one block.
    void write(std::span<const std::int16_t> samples);
    // Writes the final sizes into the header and closes the file.
    void close();

  private:
    [[noreturn]] void fail(const std::string& what);
    bool write_header();

    std::string m_path;
    RecordFile m_file;
    bool m_open = false;
    std::uint32_t m_data_bytes = 0;
    // The data size the header gives now.
    std::uint32_t m_declared_data_bytes = 0;
};

}  // namespace quinzelot
