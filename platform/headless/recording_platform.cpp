/*
 * Turns the input a program takes into lines of a headless script while passing the calls on to
 * the wrapped platform. Two times drive the waits: how far the file has been written and how far
 * the program has come. poll_input closes the gap before each event, and finish() closes the one
 * left after the last event, so it belongs at the end of the session.
 */
#include "platform/headless/recording_platform.h"

#include <array>
#include <cstdio>

#include "platform/headless/script.h"
#include "platform/host/pc_keyboard.h"

namespace quinzelot {
namespace {

std::string hex_byte(std::uint8_t value) {
    std::array<char, 3> digits{};
    std::snprintf(digits.data(), digits.size(), "%02X", value);
    return digits.data();
}

// The order parse_keycode reads: make code 3B with character 00 and scan code 3B gives "keycode
// down 3B 00 3B".
std::string keycode_line(const KeyEvent& key) {
    std::string line = key.pressed ? "keycode down " : "keycode up ";
    if (key.extended) {
        line += "E0 ";
    }
    line += hex_byte(key.make_code);
    if (key.stores_entry) {
        line += " " + hex_byte(key.char_code) + " " + hex_byte(key.scan_code);
    }
    return line;
}

// The printable ASCII character whose plain key event `key` is, if any.
std::optional<char> plain_character(const KeyEvent& key) {
    // Downwards, so that a release is named by the unshifted character of its key.
    for (int code = '~'; code >= '!'; --code) {
        // The space is outside the loop's range because a script line is split at blanks; it is
        // written as a keycode line.
        const auto byte = static_cast<std::uint8_t>(code);
        const KeyEvent plain = key.pressed ? character_press(byte) : character_release(byte);
        // Compares the whole event, so a press that differs in any code from the plain one keeps
        // its exact codes in a keycode line.
        if (plain == key) {
            return static_cast<char>(code);
        }
    }
    return std::nullopt;
}

}  // namespace

std::string script_line_for(const InputEvent& event) {
    if (const MouseState* mouse = std::get_if<MouseState>(&event)) {
        return "mouse " + std::to_string(mouse->x) + " " + std::to_string(mouse->y) + " " +
               std::to_string(mouse->buttons);
    }
    const KeyEvent& key = std::get<KeyEvent>(event);
    if (const std::optional<char> character = plain_character(key)) {
        return std::string(key.pressed ? "press " : "release ") + *character;
    }
    return keycode_line(key);
}

RecordingPlatform::RecordingPlatform(Platform& inner, RecordFile& out)
    : ForwardingPlatform(inner), m_out(out) {
    // The clock line goes first, as read_clock refuses it after a command.
    m_out.append("# Recorded input: replay with quinzelot --headless FILE\nclock " +
                 format_time_of_day(inner.start_time_of_day_hundredths()) + "\n");
}

void RecordingPlatform::finish() {
    m_out.append(wait_line_until(m_reached));
}

void RecordingPlatform::advance(MachineTime now) {
    // Noted before the call is passed on, so that the time is kept even if the call throws.
    m_reached = now;
    ForwardingPlatform::advance(now);
}

MachineTime RecordingPlatform::wait(MachineTime now, MachineTime limit) {
    m_reached = now;
    return ForwardingPlatform::wait(now, limit);
}

std::optional<InputEvent> RecordingPlatform::poll_input(MachineTime now) {
    std::optional<InputEvent> event = ForwardingPlatform::poll_input(now);
    if (event) {
        m_out.append(wait_line_until(now) + script_line_for(*event) + "\n");
    }
    return event;
}

std::string RecordingPlatform::wait_line_until(MachineTime now) {
    // Events taken at the same time share one wait: from 1000, an event at 3048 writes "wait
    // 2048clk" and a second one at 3048 writes none.
    if (now <= m_written_until) {
        return "";
    }
    const MachineTime wait = now - m_written_until;
    m_written_until = now;
    return "wait " + std::to_string(wait) + "clk\n";
}

}  // namespace quinzelot
