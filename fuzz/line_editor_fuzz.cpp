// Types random key sequences into the line editor, alone or inside input_integer, on the text
// screen or in mode 7, from any cursor position: the keys arrive at machine times through a
// small host queue, and the input ends with Enter, a break key or the queue running dry. At every
// key and at the end the screen must be sound: the cursor on the grid, text only where the mode
// keeps it, cells in the colour being written; a line never holds more than 255 bytes, a line of
// plain typed characters is those characters, and the only ways out are the break and the host's
// stop.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "fuzz/screen_checks.h"
#include "fuzz/service_errors.h"
#include "platform/host/pc_keyboard.h"
#include "services/keyboard.h"
#include "services/line_editor.h"
#include "services/line_input.h"
#include "services/machine.h"
#include "services/run_time_error.h"
#include "services/screen_state.h"
#include "services/text_screen.h"

namespace quinzelot::fuzzing {
namespace {

constexpr const char* kService = "line editor";
constexpr std::size_t kMostEvents = 1500;
constexpr std::size_t kLongestRun = 300;
constexpr MachineTime kLongestGapClocks = 4 * kClockTickClocks;

struct TimedKey {
    MachineTime at;
    KeyEvent event;
};

// The host's side: key events handed out one by one once their time has come; with none left a
// wait can never end, so the host stops the run. It counts the bells: a key that finds the
// keyboard buffer full is lost with one.
class KeyQueuePlatform final : public Platform {
  public:
    // From now on `keys` arrive, each at its time or at once if that has passed.
    void deliver(const std::deque<TimedKey>& keys) { m_keys = keys; }

    MachineTime wait(MachineTime now, MachineTime limit) override {
        if (m_keys.empty()) {
            throw HostStop{0};
        }
        return std::clamp(m_keys.front().at, now, limit);
    }
    std::optional<InputEvent> poll_input(MachineTime now) override {
        if (m_keys.empty() || m_keys.front().at > now) {
            return std::nullopt;
        }
        const KeyEvent event = m_keys.front().event;
        m_keys.pop_front();
        return event;
    }
    void bell(MachineTime /*at*/) override { ++m_bells; }

    std::size_t bells() const { return m_bells; }

  private:
    std::deque<TimedKey> m_keys;
    std::size_t m_bells = 0;
};

// What a key puts in the keyboard buffer: a character, and whether a plain printable key typed it.
struct StoredEntry {
    std::uint8_t code;
    bool plain;
};

// The key sequence an input describes, and the buffer entries its keys store, in order.
struct KeySequence {
    std::deque<TimedKey> keys;
    std::vector<StoredEntry> entries;
};

PcKey consume_key(FuzzedDataProvider& input) {
    return static_cast<PcKey>(input.ConsumeIntegralInRange<int>(0, static_cast<int>(PcKey::pause)));
}

Modifiers consume_modifiers(FuzzedDataProvider& input) {
    const auto bits = input.ConsumeIntegral<std::uint8_t>();
    // Mostly none, so that plain keys and their editing actions dominate.
    if ((bits & 0x18) != 0) {
        return {};
    }
    return {(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0};
}

class SequenceBuilder {
  public:
    explicit SequenceBuilder(KeySequence& sequence) : m_sequence(sequence) {}

    void gap(MachineTime clocks) { m_time += clocks; }

    void type_character(std::uint8_t code) {
        add(character_press(code));
        add(character_release(code));
        note_typed(code, code >= 32 && code < 127);
    }

    void stroke(PcKey key, Modifiers held) {
        const KeyEvent press = key_press(key, held);
        add(press);
        add(key_release(key));
        if (press.stores_entry) {
            note_typed(press.char_code, false);
        }
    }

    void lone(PcKey key, bool pressed) {
        const KeyEvent event = pressed ? key_press(key, {}) : key_release(key);
        add(event);
        if (event.stores_entry) {
            note_typed(event.char_code, false);
        }
    }

  private:
    void add(const KeyEvent& event) { m_sequence.keys.push_back({m_time, event}); }

    void note_typed(std::uint8_t code, bool plain) { m_sequence.entries.push_back({code, plain}); }

    KeySequence& m_sequence;
    MachineTime m_time = 0;
};

KeySequence consume_sequence(FuzzedDataProvider& input) {
    KeySequence sequence;
    SequenceBuilder builder(sequence);
    while (input.remaining_bytes() > 0 && sequence.keys.size() < kMostEvents) {
        switch (input.ConsumeIntegralInRange(0, 7)) {
            case 0:
            case 1:
            case 2:
                builder.type_character(input.ConsumeIntegralInRange<std::uint8_t>(1, 255));
                break;
            case 3: {
                // A run of one character: lines that reach the 255-byte limit.
                const auto code = input.ConsumeIntegralInRange<std::uint8_t>(1, 255);
                const std::size_t count = input.ConsumeIntegralInRange<std::size_t>(1, kLongestRun);
                for (std::size_t i = 0; i < count; ++i) {
                    builder.type_character(code);
                }
                break;
            }
            case 4:
            case 5: {
                const PcKey key = consume_key(input);
                builder.stroke(key, consume_modifiers(input));
                break;
            }
            case 6: {
                const PcKey key = consume_key(input);
                builder.lone(key, input.ConsumeBool());
                break;
            }
            default:
                builder.gap(input.ConsumeIntegralInRange<MachineTime>(0, kLongestGapClocks));
                break;
        }
    }
    return sequence;
}

// Every cell holds the attribute it started with or the one the screen writes now.
void check_cell_colours(const ScreenState& state, std::uint8_t written) {
    if (state.display.mode != ScreenMode::text) {
        return;
    }
    const TextCell start;
    for (const TextCell& cell : state.display.cells) {
        if (cell.attribute != start.attribute && cell.attribute != written) {
            fail(kService, "a cell holds an attribute nobody wrote");
        }
    }
}

bool is_enter(const StoredEntry& entry) {
    return entry.code == '\r';
}

// The characters the plain keys of `entries` typed, Enters left out; none when some other key
// typed something among them.
std::optional<std::string> plain_characters(std::span<const StoredEntry> entries) {
    std::string characters;
    for (const StoredEntry& entry : entries) {
        if (is_enter(entry)) {
            continue;
        }
        if (!entry.plain) {
            return std::nullopt;
        }
        characters.push_back(static_cast<char>(entry.code));
    }
    return characters;
}

bool is_subsequence(const std::string& part, const std::string& whole) {
    std::size_t matched = 0;
    for (const char code : whole) {
        if (matched < part.size() && part[matched] == code) {
            ++matched;
        }
    }
    return matched == part.size();
}

// A line of plain typed characters is those characters. Each key that does not get in rings the
// bell: one typed into a full keyboard buffer, faster than the editor takes them, or a character
// beyond the longest line. With no bell the line is what came before the first Enter. With bells
// that Enter may have been lost too, and the line ends at a later one: it is then some of the
// characters before the last Enter, and lacks at most as many of those before the first as rang.
void check_plain_line(const std::string& line, const std::vector<StoredEntry>& entries,
                      std::size_t bells) {
    const auto first_enter = std::ranges::find_if(entries, is_enter);
    if (first_enter == entries.end()) {
        return;
    }
    const std::optional<std::string> before_first =
        plain_characters({entries.begin(), first_enter});
    if (bells == 0) {
        if (before_first && line != *before_first) {
            fail(kService, "a line of plain typed characters is not those characters");
        }
        return;
    }
    const auto last_enter = std::ranges::find_if(entries.rbegin(), entries.rend(), is_enter).base();
    const std::optional<std::string> before_last = plain_characters({entries.begin(), last_enter});
    if (before_last &&
        (!is_subsequence(line, *before_last) || line.size() + bells < before_first->size())) {
        fail(kService, "a line of plain typed characters is not those characters");
    }
}

enum class Reader { read_line, input_integer };

// The screen as the input sets it up: the mode, the colour, and text printed before the prompt
// (which leaves the cursor anywhere, in the pending-wrap state, or scrolled).
void set_up_screen(FuzzedDataProvider& input, TextScreen& screen) {
    if (input.ConsumeBool()) {
        screen.set_screen_mode(7);
    }
    const int highest_colour = screen.mode() == ScreenMode::pixels ? 15 : 31;
    screen.set_text_colour(
        input.ConsumeIntegralInRange<std::int16_t>(1, static_cast<std::int16_t>(highest_colour)));
    screen.locate_cursor(
        input.ConsumeIntegralInRange<std::int16_t>(1, static_cast<std::int16_t>(screen.rows())),
        input.ConsumeIntegralInRange<std::int16_t>(1, static_cast<std::int16_t>(screen.columns())));
    const std::size_t printed = input.ConsumeIntegralInRange<std::size_t>(0, 120);
    for (std::size_t i = 0; i < printed; ++i) {
        // Printable bytes only: control codes would ring bells and move, not fill.
        screen.put_character(input.ConsumeIntegralInRange<std::uint8_t>(32, 126));
    }
}

}  // namespace
}  // namespace quinzelot::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quinzelot;
    using namespace quinzelot::fuzzing;
    FuzzedDataProvider input(data, size);
    const Reader reader = input.ConsumeBool() ? Reader::input_integer : Reader::read_line;
    const std::string prompt = input.ConsumeRandomLengthString(40);

    KeyQueuePlatform platform;
    ScreenState state;
    Machine machine(platform);
    TextScreen screen(machine, state);
    Keyboard keyboard(machine);
    set_up_screen(input, screen);
    const KeySequence sequence = consume_sequence(input);
    platform.deliver(sequence.keys);
    const std::uint8_t written = screen.attribute();
    machine.add_key_listener([&](const KeyEvent&) {
        check_cursor_on_grid(kService, state);
        check_cell_colours(state, written);
    });

    std::optional<std::string> line;
    try {
        if (reader == Reader::read_line) {
            line = read_line(keyboard, screen);
        } else {
            input_integer(keyboard, screen, prompt);
        }
    } catch (const BreakKey&) {
    } catch (const HostStop&) {
    } catch (const RunTimeError&) {
        fail(kService, "raised a run-time error");
    } catch (const std::exception&) {
        fail(kService, "threw an exception");
    }
    check_cursor_on_grid(kService, state);
    check_cell_colours(state, written);
    check_mode_memory(kService, state);
    if (line) {
        if (line->size() > kMaxLineLength) {
            fail(kService, "the line holds more than 255 bytes");
        }
        check_plain_line(*line, sequence.entries, platform.bells());
    }
    return 0;
}
