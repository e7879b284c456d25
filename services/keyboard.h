#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "services/machine.h"

namespace quinzelot {

// A key string: empty, one character byte, or the bytes 0 and a scan code.
using KeyString = std::string;

// One entry of the keyboard buffer: the BIOS character code and scan code of a key press.
struct KeyEntry {
    std::uint8_t char_code = 0;
    std::uint8_t scan_code = 0;
    friend bool operator==(const KeyEntry&, const KeyEntry&) = default;
};

// What one buffer entry is to a reader of keys.
enum class EntryKind {
    character,     // a character code 1..255: one byte
    extended,      // a recognised extended key: the bytes 0 and its scan code
    unrecognised,  // an extended key no reader knows: consumed and ignored
    ctrl_break,    // the empty entry 0, 0 that Ctrl+Break leaves
};
EntryKind kind_of(KeyEntry entry);

// The PC keyboard buffer and its readers. Key presses that store an entry wait here, oldest
// first; a press that finds the buffer full is lost with a beep, as on the PC.
class Keyboard {
  public:
    static constexpr std::size_t kCapacity = 15;

    explicit Keyboard(Machine& machine);
    // The machine's key listener refers to this buffer for the whole run.
    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;

    // The next waiting key as a key string, without waiting; unknown extended keys give "".
    KeyString poll_key();

    // Waits for the next buffer entry and takes it (the line editor's key wait).
    KeyEntry wait_entry();
    // Discards every key typed ahead.
    void discard_typed_ahead();
    // Discards the keys typed ahead, then waits for one new key press and takes it.
    void wait_any_key();

    // Whether no key waits in the buffer.
    bool empty() const { return m_buffer.empty(); }

  private:
    void on_key(const KeyEvent& event);
    KeyEntry take();

    Machine& m_machine;
    std::deque<KeyEntry> m_buffer;
};

}  // namespace quinzelot
