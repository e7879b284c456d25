/*
 * Writes 16-bit mono samples to a WAV file as they arrive. The header goes out first with a data
 * size of 0 and is overwritten in place as the file grows, so m_data_bytes counts what has been
 * appended and m_declared_data_bytes what the header on disk admits to. Errors while the file is
 * open go through fail(), which closes it and throws; after that, or after close(), write()
 * refuses further samples.
 */
#include "platform/host/wav_writer.h"

#include <array>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

namespace quinzelot {
namespace {

constexpr std::uint32_t kHeaderBytes = 44;
// The RIFF size field counts everything after itself and must fit in 32 bits.
constexpr std::uint64_t kMaxDataBytes = 0xFFFFFFFFull - (kHeaderBytes - 8);
constexpr std::uint32_t kBytesPerSecond = WavWriter::kSampleRateHz * 2;

// Lowest byte first, as RIFF wants: 0x1234 in two bytes becomes 34 12.
void put_le(std::uint8_t* at, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        at[i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

std::array<std::uint8_t, kHeaderBytes> header(std::uint32_t data_bytes) {
    std::array<std::uint8_t, kHeaderBytes> h{};
    std::memcpy(&h[0], "RIFF", 4);
    // 36 more than the data; kMaxDataBytes keeps this sum within 32 bits.
    put_le(&h[4], data_bytes + kHeaderBytes - 8, 4);
    std::memcpy(&h[8], "WAVEfmt ", 8);
    put_le(&h[16], 16, 4);  // size of the format chunk
    put_le(&h[20], 1, 2);   // integer PCM
    put_le(&h[22], 1, 2);   // mono
    put_le(&h[24], WavWriter::kSampleRateHz, 4);
    put_le(&h[28], kBytesPerSecond, 4);  // bytes per second
    put_le(&h[32], 2, 2);                // bytes per sample frame
    put_le(&h[34], 16, 2);               // bits per sample
    std::memcpy(&h[36], "data", 4);
    put_le(&h[40], data_bytes, 4);
    return h;
}

std::string_view as_text(std::span<const std::uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

WavWriter::WavWriter(std::string path) : m_path(std::move(path)) {
    if (const std::optional<std::string> why = m_file.open(m_path)) {
        throw WavWriteError("cannot write the WAV file " + m_path + ": " + *why);
    }
    m_open = true;
    if (!m_file.append(as_text(header(0)))) {
        fail(*m_file.failure());
    }
}

WavWriter::~WavWriter() {
    // Closing here puts the final size in the header. The exception is caught because one leaving
    // a destructor would end the program.
    if (m_open) {
        try {
            close();
        } catch (const WavWriteError&) {
            // A destructor cannot report; close() is there for callers who need to know.
        }
    }
}

void WavWriter::write(std::span<const std::int16_t> samples) {
    if (!m_open) {
        throw WavWriteError(m_path + ": the WAV file is already closed");
    }
    // Checked in 64 bits and before anything is appended, so a block that is refused leaves no
    // part of itself in the file.
    if (m_data_bytes + 2 * static_cast<std::uint64_t>(samples.size()) > kMaxDataBytes) {
        fail("too long for a WAV file");
    }
    std::vector<std::uint8_t> bytes(2 * samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // A negative sample keeps its two's complement bits: -2 is stored as FE FF.
        put_le(&bytes[2 * i], static_cast<std::uint16_t>(samples[i]), 2);
    }
    if (!m_file.append(as_text(bytes))) {
        fail(*m_file.failure());
    }
    // Counted only once the append has succeeded, so the header does not claim a block that
    // failed.
    m_data_bytes += static_cast<std::uint32_t>(bytes.size());
    // Bringing the header up to date after each further second of sound means that a program that
    // stops without closing leaves a file whose header lacks only the latest samples.
    if (m_data_bytes - m_declared_data_bytes >= kBytesPerSecond && !write_header()) {
        fail(*m_file.failure());
    }
}

void WavWriter::close() {
    if (!m_open) {
        return;
    }
    if (!write_header()) {
        fail(*m_file.failure());
    }
    // Cleared before the file is closed, so that if this throws, the destructor does not try
    // again.
    m_open = false;
    if (const std::optional<std::string> why = m_file.close()) {
        throw WavWriteError("cannot write the WAV file " + m_path + ": " + *why);
    }
}

// Never returns: callers rely on the throw to leave their own function.
void WavWriter::fail(const std::string& what) {
    // The header is made to give what the file holds, so that it plays up to there.
    const bool kept = m_data_bytes > 0 && write_header();
    m_file.close();
    m_open = false;
    throw WavWriteError("cannot write the WAV file " + m_path + ": " + what +
                        (kept ? "; it holds the sound up to where it stopped" : ""));
}

bool WavWriter::write_header() {
    if (!m_file.overwrite(0, as_text(header(m_data_bytes)))) {
        return false;
    }
    m_declared_data_bytes = m_data_bytes;
    return true;
}

}  // namespace quinzelot
