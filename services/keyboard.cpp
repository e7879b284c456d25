#include "services/keyboard.h"

#include "services/call_costs.h"
#include "services/scan_codes.h"

namespace quinzelot {
namespace {

// The scan codes of the extended keys that readers know: function keys alone and with Shift,
// Ctrl or Alt, Alt with a letter or digit, the cursor keys alone and with Ctrl, Shift+Tab and
// Ctrl+2.
bool is_recognised_scan_code(std::uint8_t scan) {
    const auto within = [scan](ScanCode first, ScanCode last) {
        return scan >= static_cast<std::uint8_t>(first) && scan <= static_cast<std::uint8_t>(last);
    };
    const auto is = [scan](ScanCode code) { return scan == static_cast<std::uint8_t>(code); };
    return is(ScanCode::ctrl_2) || is(ScanCode::shift_tab) ||
           within(ScanCode::alt_q, ScanCode::alt_p) || within(ScanCode::alt_a, ScanCode::alt_l) ||
           within(ScanCode::alt_z, ScanCode::alt_m) || within(ScanCode::f1, ScanCode::f10) ||
           within(ScanCode::home, ScanCode::page_up) || is(ScanCode::left) || is(ScanCode::right) ||
           within(ScanCode::end, ScanCode::alt_f12);
}

// Character code 0 marks an extended key; E0h and F0h mark the separate cursor keys of the
// enhanced keyboard. With scan code 0 the last two are characters typed on the keypad with Alt.
bool is_extended_marker(KeyEntry entry) {
    return entry.char_code == 0 ||
           ((entry.char_code == 0xE0 || entry.char_code == 0xF0) && entry.scan_code != 0);
}

}  // namespace

EntryKind kind_of(KeyEntry entry) {
    if (!is_extended_marker(entry)) {
        return EntryKind::character;
    }
    if (entry.scan_code == 0) {
        return EntryKind::ctrl_break;
    }
    return is_recognised_scan_code(entry.scan_code) ? EntryKind::extended : EntryKind::unrecognised;
}

Keyboard::Keyboard(Machine& machine) : m_machine(machine) {
    m_machine.add_key_listener([this](const KeyEvent& event) { on_key(event); });
}

KeyString Keyboard::poll_key() {
    m_machine.spend(call_costs::keyboard_poll_clocks);
    while (!m_buffer.empty()) {
        const KeyEntry entry = take();
        switch (kind_of(entry)) {
            case EntryKind::character:
                return KeyString(1, static_cast<char>(entry.char_code));
            case EntryKind::extended:
                return KeyString{'\0', static_cast<char>(entry.scan_code)};
            case EntryKind::unrecognised:
                return {};
            case EntryKind::ctrl_break:
                break;
        }
    }
    return {};
}

KeyEntry Keyboard::wait_entry() {
    m_machine.spend(call_costs::keyboard_poll_clocks);
    m_machine.wait_until([this] { return !m_buffer.empty(); });
    return take();
}

void Keyboard::discard_typed_ahead() {
    m_buffer.clear();
}

void Keyboard::wait_any_key() {
    discard_typed_ahead();
    m_machine.wait_until([this] { return !m_buffer.empty(); });
    take();
}

void Keyboard::on_key(const KeyEvent& event) {
    if (!event.pressed || !event.stores_entry) {
        return;
    }
    if (m_buffer.size() == kCapacity) {
        m_machine.platform().bell(m_machine.now());
        return;
    }
    m_buffer.push_back({event.char_code, event.scan_code});
}

KeyEntry Keyboard::take() {
    const KeyEntry entry = m_buffer.front();
    m_buffer.pop_front();
    return entry;
}

}  // namespace quinzelot
