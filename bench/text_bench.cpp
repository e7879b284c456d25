#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>
#include <vector>

#include "platform/host/pc_keyboard.h"
#include "services/keyboard.h"
#include "services/line_editor.h"
#include "services/text_screen.h"

namespace quinzelot {
namespace {

// A screen in mode 7 on a platform that does nothing, as the game's play loop has it.
struct PixelScreen {
    Platform platform;
    Machine machine{platform};
    ScreenState state;
    TextScreen screen{machine, state};
    PixelScreen() {
        screen.set_screen_mode(7);
        screen.clear_screen();
    }
};

// The score line a hit prints again over the top row.
void print_score_line_mode7(benchmark::State& state) {
    PixelScreen pc;
    for (auto _ : state) {
        pc.screen.set_text_colour(1);
        pc.screen.locate_cursor(1, 1);
        pc.screen.print_text("Punkte:", LineEnd::no);
        pc.screen.print_number(1234, LineEnd::yes);
    }
    benchmark::DoNotOptimize(pc.state.display.pixel_screen().data());
}
BENCHMARK(print_score_line_mode7);

void scroll_mode7(benchmark::State& state) {
    PixelScreen pc;
    for (auto _ : state) {
        pc.screen.locate_cursor(24, 1);
        pc.screen.new_line();
    }
    benchmark::DoNotOptimize(pc.state.display.pixel_screen().data());
}
BENCHMARK(scroll_mode7);

void clear_screen_mode7(benchmark::State& state) {
    PixelScreen pc;
    for (auto _ : state) {
        pc.screen.clear_screen();
    }
    benchmark::DoNotOptimize(pc.state.display.pixel_screen().data());
}
BENCHMARK(clear_screen_mode7);

void poll_key_empty(benchmark::State& state) {
    Platform platform;
    Machine machine(platform);
    Keyboard keyboard(machine);
    for (auto _ : state) {
        benchmark::DoNotOptimize(keyboard.poll_key());
    }
}
BENCHMARK(poll_key_empty);

// A platform that types the same keys over and over, the next one whenever a reader waits.
class TypingPlatform : public Platform {
  public:
    explicit TypingPlatform(std::vector<KeyEvent> keys) : m_keys(std::move(keys)) {}
    MachineTime wait(MachineTime now, MachineTime /*limit*/) override {
        m_key_due = true;
        return now;
    }
    std::optional<InputEvent> poll_input(MachineTime /*now*/) override {
        if (!m_key_due) {
            return std::nullopt;
        }
        m_key_due = false;
        const KeyEvent key = m_keys[m_next];
        m_next = (m_next + 1) % m_keys.size();
        return key;
    }

  private:
    std::vector<KeyEvent> m_keys;
    std::size_t m_next = 0;
    bool m_key_due = false;
};

// One line of 60 bytes typed, then 20 inserted at its start, which rewrites the whole line
// each time: the editor's worst pattern at the difficulty prompt's length.
void edit_line_text_screen(benchmark::State& state) {
    std::vector<KeyEvent> keys(60, character_press('x'));
    keys.push_back(key_press(PcKey::home, {}));
    keys.push_back(key_press(PcKey::insert, {}));
    keys.insert(keys.end(), 20, character_press('y'));
    keys.push_back(key_press(PcKey::enter, {}));
    TypingPlatform platform(keys);
    Machine machine(platform);
    ScreenState screen_state;
    TextScreen screen(machine, screen_state);
    Keyboard keyboard(machine);
    for (auto _ : state) {
        screen.locate_cursor(18, 16);
        const std::string line = read_line(keyboard, screen);
        if (line.size() != 80) {
            state.SkipWithError("the keys did not make the line");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(keys.size()));
}
BENCHMARK(edit_line_text_screen);

}  // namespace
}  // namespace quinzelot
