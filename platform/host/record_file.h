#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quinzelot {

// A file written as a stream of whole records (a line of a trace or a recording, a block of
// samples): each record reaches the file in one write before the next is taken, so that a
// process killed at any moment leaves every record it wrote whole. A record that cannot be
// written whole is cut off again, so that the file ends with its last whole record, and nothing
// more is written after a failure.
class RecordFile {
  public:
    RecordFile() = default;
    ~RecordFile();
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;

    // Creates or empties the file at `path`; returns why it cannot.
    std::optional<std::string> open(const std::string& path);
    // Appends one record; false once the file has failed (see failure()).
    bool append(std::string_view record);
    // Writes `bytes` over what the file holds at `offset` (a header's sizes), also after an
    // append failed; false on failure.
    bool overwrite(std::uint64_t offset, std::string_view bytes);
    // Closes the file; returns the first failure, if any.
    std::optional<std::string> close();

    // Why the file could not be written, once it could not.
    const std::optional<std::string>& failure() const { return m_failure; }
    // The bytes of the whole records written.
    std::uint64_t size() const { return m_size; }

  private:
    void fail();

    int m_fd = -1;
    std::uint64_t m_size = 0;
    std::optional<std::string> m_failure;
};

}  // namespace quinzelot
