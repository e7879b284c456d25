#include "platform/host/wav_writer.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

namespace quinzelot {
namespace {

constexpr std::uint32_t kHeaderBytes = 44;
// The RIFF size field counts everything after itself and must fit in 32 bits.
constexpr std::uint64_t kMaxDataBytes = 0xFFFFFFFFull - (kHeaderBytes - 8);
constexpr std::size_t kChunkSamples = 4096;

void put_le(std::uint8_t* at, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        at[i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

std::array<std::uint8_t, kHeaderBytes> header(std::uint32_t data_bytes) {
    std::array<std::uint8_t, kHeaderBytes> h{};
    std::memcpy(&h[0], "RIFF", 4);
    put_le(&h[4], data_bytes + kHeaderBytes - 8, 4);
    std::memcpy(&h[8], "WAVEfmt ", 8);
    put_le(&h[16], 16, 4);  // size of the format chunk
    put_le(&h[20], 1, 2);   // integer PCM
    put_le(&h[22], 1, 2);   // mono
    put_le(&h[24], WavWriter::kSampleRateHz, 4);
    put_le(&h[28], WavWriter::kSampleRateHz * 2, 4);  // bytes per second
    put_le(&h[32], 2, 2);                             // bytes per sample frame
    put_le(&h[34], 16, 2);                            // bits per sample
    std::memcpy(&h[36], "data", 4);
    put_le(&h[40], data_bytes, 4);
    return h;
}

std::string cause() {
    return std::strerror(errno);
}

}  // namespace

WavWriter::WavWriter(std::string path) : m_path(std::move(path)) {
    m_file = std::fopen(m_path.c_str(), "wb");
    if (m_file == nullptr) {
        throw WavWriteError("cannot write the WAV file " + m_path + ": " + cause());
    }
    write_header();
}

WavWriter::~WavWriter() {
    if (m_file != nullptr) {
        try {
            close();
        } catch (const WavWriteError&) {
            // A destructor cannot report; close() is there for callers who need to know.
        }
    }
}

void WavWriter::write(std::span<const std::int16_t> samples) {
    if (m_file == nullptr) {
        throw WavWriteError(m_path + ": the WAV file is already closed");
    }
    if (m_data_bytes + 2 * static_cast<std::uint64_t>(samples.size()) > kMaxDataBytes) {
        fail("too long for a WAV file");
    }
    std::array<std::uint8_t, 2 * kChunkSamples> bytes{};
    while (!samples.empty()) {
        const std::size_t count = std::min(samples.size(), kChunkSamples);
        for (std::size_t i = 0; i < count; ++i) {
            put_le(&bytes[2 * i], static_cast<std::uint16_t>(samples[i]), 2);
        }
        write_bytes(bytes.data(), 2 * count);
        m_data_bytes += static_cast<std::uint32_t>(2 * count);
        samples = samples.subspan(count);
    }
}

void WavWriter::close() {
    if (m_file == nullptr) {
        return;
    }
    if (std::fseek(m_file, 0, SEEK_SET) != 0) {
        fail(cause());
    }
    write_header();
    std::FILE* file = m_file;
    m_file = nullptr;
    if (std::fclose(file) != 0) {
        throw WavWriteError("cannot write the WAV file " + m_path + ": " + cause());
    }
}

void WavWriter::fail(const std::string& what) {
    std::fclose(m_file);
    m_file = nullptr;
    throw WavWriteError("cannot write the WAV file " + m_path + ": " + what);
}

void WavWriter::write_bytes(const void* bytes, std::size_t count) {
    if (std::fwrite(bytes, 1, count, m_file) != count) {
        fail(cause());
    }
}

void WavWriter::write_header() {
    const std::array<std::uint8_t, kHeaderBytes> h = header(m_data_bytes);
    write_bytes(h.data(), h.size());
}

}  // namespace quinzelot
