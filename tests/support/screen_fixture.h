#pragma once

#include <string>
#include <string_view>

#include "platform/host/pc_keyboard.h"
#include "services/keyboard.h"
#include "services/machine.h"
#include "services/screen_state.h"
#include "services/text_screen.h"
#include "support/fake_platform.h"

namespace quinzelot::testing {

// A fake platform with a person at the console, who can press "any key".
class InteractivePlatform : public FakePlatform {
  public:
    bool console_is_interactive() const override { return true; }
};

// A machine with the text screen and the keyboard buffer on a fake platform, and helpers to
// read the screen back and to type.
template <class PlatformType>
struct BasicScreenFixture {
    PlatformType platform;
    Machine machine{platform};
    ScreenState state;
    TextScreen screen{machine, state};
    Keyboard keyboard{machine};
    MachineTime next_key_at = 1000;

    // The characters of `row` from `column` on, `length` cells.
    std::string row_text(int row, int column, int length) const {
        std::string text;
        for (int c = column; c < column + length; ++c) {
            text += static_cast<char>(state.display.cell(row, c).code);
        }
        return text;
    }
    std::string whole_row(int row) const { return row_text(row, 1, state.display.text_columns); }

    void press(const KeyEvent& event) {
        platform.queue(next_key_at, event);
        next_key_at += 1000;
    }
    void press(PcKey key, Modifiers held = {}) { press(key_press(key, held)); }
    void type(std::string_view text) {
        for (const char byte : text) {
            press(character_press(static_cast<std::uint8_t>(byte)));
        }
    }
    // Lets the machine take `count` queued key events into the buffer.
    void take_keys(int count) {
        for (int i = 0; i < count; ++i) {
            machine.wait_step();
        }
    }
    int bells() const {
        int count = 0;
        for (const FakePlatform::Sound& sound : platform.sounds) {
            count += sound.kind == FakePlatform::Sound::Kind::bell ? 1 : 0;
        }
        return count;
    }
};

using ScreenFixture = BasicScreenFixture<FakePlatform>;

}  // namespace quinzelot::testing
