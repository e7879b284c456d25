#include "soak/soak_platform.h"

#include <algorithm>
#include <array>

#include "platform/host/pc_keyboard.h"
#include "platform/seam/font8x8.h"

namespace quinzelot {
namespace {

constexpr MachineTime kMillisecond = kTimerHz / 1000;
// The screen is looked at this often: every message the soak waits for stays far longer.
constexpr MachineTime kLookInterval = kMillisecond;
constexpr MachineTime kLongestPhase = 60 * kTimerHz;
constexpr MachineTime kKeyHold = 30 * kMillisecond;
// After a round the answer to the replay prompt is typed this often: the keys the result waits
// for, and the answer itself.
constexpr MachineTime kAnswerInterval = 500 * kMillisecond;
constexpr int kCellPixels = 8;

// Whether the cell at `row`, `column` (1-based) shows `code`: on the text screen its character;
// in mode 7 the glyph's pixels in one colour on black.
bool cell_shows(const Display& display, int row, int column, std::uint8_t code) {
    if (display.mode == ScreenMode::text) {
        return display.cell(row, column).code == code;
    }
    const Glyph& glyph = font8x8()[code];
    std::uint8_t colour = 0;
    for (int y = 0; y < kCellPixels; ++y) {
        for (int x = 0; x < kCellPixels; ++x) {
            const std::uint8_t pixel =
                display.pixel((column - 1) * kCellPixels + x, (row - 1) * kCellPixels + y);
            const bool set = (glyph[static_cast<std::size_t>(y)] & (0x80 >> x)) != 0;
            if (set != (pixel != 0) || (set && colour != 0 && pixel != colour)) {
                return false;
            }
            if (set) {
                colour = pixel;
            }
        }
    }
    return colour != 0;
}

// Whether the screen shows that the round is over: "Die Zeit ist um...", or what follows it. A key
// pressed as the time runs out ends the pause at once, and keys waiting in the buffer pass the
// result screens, so the message may be gone within a step and the soak sees the results, the
// high score or the replay prompt first.
bool round_is_over(const Display& display) {
    return cell_shows(display, 10, 11, 'D') || cell_shows(display, 10, 14, 'P') ||
           cell_shows(display, 10, 11, 'H') || cell_shows(display, 10, 1, 'N');
}

// What the soak waits for in `phase`, as a message says it.
std::string awaited(SoakPhase phase) {
    switch (phase) {
        case SoakPhase::difficulty_prompt:
            return "the difficulty prompt";
        case SoakPhase::title:
            return "the title screen";
        case SoakPhase::field:
            return "the score line of a new round";
        case SoakPhase::round:
            return "the end of the round";
        case SoakPhase::result:
            return "the replay prompt";
        case SoakPhase::ending:
            break;
    }
    return "the end of the program";
}

}  // namespace

SoakPlatform::SoakPlatform(SoakSettings settings)
    : m_settings(std::move(settings)), m_random(m_settings.seed) {}

void SoakPlatform::advance(MachineTime now) {
    if (now >= m_next_look) {
        look_at_screen(now);
        m_next_look = now + kLookInterval;
    }
    make_random_input(now);
}

MachineTime SoakPlatform::wait(MachineTime now, MachineTime limit) {
    if (!m_failure.empty()) {
        throw HostStop{1};
    }
    MachineTime until = std::min({limit, m_next_look, m_next_pointer, m_next_key});
    if (!m_input.empty()) {
        until = std::min(until, m_input.front().at);
    }
    return std::max(until, now);
}

std::optional<InputEvent> SoakPlatform::poll_input(MachineTime now) {
    if (m_input.empty() || m_input.front().at > now) {
        return std::nullopt;
    }
    InputEvent event = m_input.front().event;
    m_input.pop_front();
    return event;
}

void SoakPlatform::look_at_screen(MachineTime now) {
    if (m_display == nullptr) {
        return;
    }
    const Display& display = *m_display;
    const bool pixels = display.mode == ScreenMode::pixels;
    switch (m_phase) {
        case SoakPhase::difficulty_prompt:
            if (!pixels && cell_shows(display, 18, 16, 'S')) {
                type(static_cast<std::uint8_t>('0' + m_settings.difficulty), now);
                type('\r', now + kKeyHold * 2);
                enter(SoakPhase::title, now);
            }
            break;
        case SoakPhase::title:
            if (pixels && cell_shows(display, 6, 1, 'Q')) {
                queue(now, MouseState{160, 100, 1});
                queue(now + 20 * kMillisecond, MouseState{160, 100, 0});
                enter(SoakPhase::field, now);
            }
            break;
        case SoakPhase::field:
            if (cell_shows(display, 1, 1, 'P')) {
                m_round_started = now;
                enter(SoakPhase::round, now);
            }
            break;
        case SoakPhase::round:
            if (round_is_over(display)) {
                ++m_rounds_played;
                if (m_settings.round_ended) {
                    m_settings.round_ended({m_rounds_played, now - m_round_started});
                }
                enter(SoakPhase::result, now);
                m_next_answer = now + kAnswerInterval;
                m_score_line_gone = false;
            }
            break;
        case SoakPhase::result:
            follow_result(display, now);
            break;
        case SoakPhase::ending:
            break;
    }
    if (m_phase != SoakPhase::ending && now - m_phase_started > kLongestPhase) {
        fail("round " + std::to_string(m_rounds_played + 1) + ": " + awaited(m_phase) +
             " did not come within a minute of machine time");
    }
}

void SoakPlatform::follow_result(const Display& display, MachineTime now) {
    const std::uint8_t answer = m_rounds_played < m_settings.rounds ? 'j' : 'n';
    if (cell_shows(display, 10, 1, 'N')) {
        type(answer, now);
        enter(answer == 'j' ? SoakPhase::field : SoakPhase::ending, now);
        return;
    }
    // A control code typed ahead (Ctrl+L) may wipe the prompt before it is seen; the answers
    // typed meanwhile take it, and the next round shows as a score line that comes back.
    if (!cell_shows(display, 1, 1, 'P')) {
        m_score_line_gone = true;
    } else if (m_score_line_gone) {
        m_round_started = now;
        enter(SoakPhase::round, now);
        return;
    }
    if (now >= m_next_answer) {
        type(answer, now);
        m_next_answer = now + kAnswerInterval;
    }
}

void SoakPlatform::enter(SoakPhase phase, MachineTime now) {
    m_phase = phase;
    m_phase_started = now;
}

void SoakPlatform::make_random_input(MachineTime now) {
    const bool playing =
        m_phase == SoakPhase::field || m_phase == SoakPhase::round || m_phase == SoakPhase::result;
    if (!playing) {
        m_next_pointer = m_next_key = now + kMillisecond;
        return;
    }
    if (now >= m_next_pointer) {
        random_pointer(now);
        m_next_pointer = now + std::uniform_int_distribution<MachineTime>(
                                   kMillisecond / 4, 40 * kMillisecond)(m_random);
    }
    if (now >= m_next_key) {
        random_key(now);
        m_next_key = now + std::uniform_int_distribution<MachineTime>(10 * kMillisecond,
                                                                      800 * kMillisecond)(m_random);
    }
}

void SoakPlatform::random_pointer(MachineTime at) {
    // Mostly no button or the left alone, which fires; now and then the others and beyond the
    // screen's edges, where the game clamps.
    static constexpr std::array<std::uint16_t, 10> kButtons{0, 0, 0, 0, 1, 1, 1, 2, 3, 4};
    const std::uint16_t buttons =
        kButtons[std::uniform_int_distribution<std::size_t>(0, kButtons.size() - 1)(m_random)];
    const auto x =
        static_cast<std::int16_t>(std::uniform_int_distribution<int>(-40, 680)(m_random));
    const auto y =
        static_cast<std::int16_t>(std::uniform_int_distribution<int>(-10, 210)(m_random));
    queue(at, MouseState{x, y, buttons});
}

void SoakPlatform::random_key(MachineTime at) {
    // Any key, with any modifiers, but J and N, which answer the replay prompt.
    PcKey key = PcKey::j;
    while (key == PcKey::j || key == PcKey::n) {
        key = static_cast<PcKey>(
            std::uniform_int_distribution<int>(0, static_cast<int>(PcKey::pause))(m_random));
    }
    const unsigned bits = std::uniform_int_distribution<unsigned>(0, 15)(m_random);
    const Modifiers held =
        bits >= 8 ? Modifiers{} : Modifiers{(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0};
    queue(at, key_press(key, held));
    queue(at + kKeyHold, key_release(key));
}

void SoakPlatform::type(std::uint8_t code, MachineTime at) {
    queue(at, character_press(code));
    queue(at + kKeyHold, character_release(code));
}

void SoakPlatform::queue(MachineTime at, InputEvent event) {
    const auto later = std::ranges::upper_bound(m_input, at, {}, &Timed::at);
    m_input.insert(later, {at, event});
}

void SoakPlatform::fail(const std::string& message) {
    m_failure = message;
    m_phase = SoakPhase::ending;
    throw HostStop{1};
}

}  // namespace quinzelot
