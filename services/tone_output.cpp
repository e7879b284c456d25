#include "services/tone_output.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "services/call_costs.h"
#include "services/run_time_error.h"

namespace quinzelot {
namespace {

constexpr std::uint32_t kMaxTicks = 65535;
constexpr std::int16_t kLowestFrequencyHz = 37;
// Frequency 0 asks for a pause: a count whose pitch (66288 Hz) nobody hears.
constexpr std::uint16_t kSilentDivisor = 18;
// A single that cannot be rounded to a 32-bit integer.
constexpr double kRoundingLimit = 2147483648.0;

double round_half_even(double value) {
    const double below = std::floor(value);
    const double fraction = value - below;
    const bool up = fraction > 0.5 || (fraction == 0.5 && std::fmod(below, 2.0) != 0.0);
    return up ? below + 1.0 : below;
}

// A single whose upper 16 bits are all clear is +0.0 or a denormal below 2^-133: the call
// looks only at that half of the value to decide that it means "stop".
bool counts_as_zero(float duration) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &duration, sizeof bits);
    return (bits >> 16) == 0;
}

std::uint16_t divisor_of(std::int16_t frequency) {
    if (frequency == 0) {
        return kSilentDivisor;
    }
    if (frequency < kLowestFrequencyHz) {
        throw RunTimeError{ErrorCode::illegal_function_call};
    }
    return static_cast<std::uint16_t>(kTimerHz / static_cast<MachineTime>(frequency));
}

}  // namespace

void ToneQueue::push(ToneNote note) {
    m_notes[(m_first + m_count) % kCapacity] = note;
    ++m_count;
}

ToneNote ToneQueue::pop() {
    const ToneNote note = m_notes[m_first];
    m_first = static_cast<std::uint16_t>((m_first + 1) % kCapacity);
    --m_count;
    return note;
}

void ToneQueue::clear() {
    m_first = 0;
    m_count = 0;
}

ToneOutput::ToneOutput(Machine& machine) : m_machine(machine) {}

void ToneOutput::play_tone(std::int16_t frequency_hz, float duration_clock_ticks) {
    m_machine.spend(call_costs::tone_call_clocks);
    if (std::signbit(duration_clock_ticks)) {
        throw RunTimeError{ErrorCode::illegal_function_call};
    }
    if (counts_as_zero(duration_clock_ticks)) {
        silence();
        return;
    }
    const double clock_ticks = static_cast<double>(duration_clock_ticks);
    if (!(clock_ticks < kRoundingLimit)) {
        throw RunTimeError{ErrorCode::overflow};
    }
    if (round_half_even(clock_ticks) > kMaxTicks) {
        throw RunTimeError{ErrorCode::illegal_function_call};
    }
    // 22 times a single is exact in a double, so only the final rounding rounds.
    const auto n = static_cast<std::uint32_t>(
        std::min(round_half_even(22.0 * clock_ticks), static_cast<double>(kMaxTicks)));
    if (n == 0) {
        return;
    }
    // Holds the caller until at most one note waits and the sounding one is in its last tick;
    // the bitwise or is how the counters are tested, and it is what sets the caller's pace.
    m_machine.wait_until([this] { return (m_queue.size() | m_remaining_ticks) < 2; });
    const std::uint16_t divisor = divisor_of(frequency_hz);
    const auto ticks = static_cast<std::uint16_t>(std::min(n + n / 2, kMaxTicks));
    m_machine.wait_until([this] { return !m_queue.full(); });
    m_queue.push({ticks, divisor});
    if (!m_tone_timer_active) {
        m_tone_timer_active = true;
        m_machine.start_tone_ticks([this] { tone_tick(); });
    }
}

void ToneOutput::stop_tones() {
    m_machine.spend(call_costs::tone_call_clocks);
    silence();
}

void ToneOutput::tone_tick() {
    if (m_remaining_ticks > 0) {
        --m_remaining_ticks;
    }
    if (m_remaining_ticks == 0) {
        if (m_queue.empty()) {
            m_machine.platform().speaker_off(m_machine.now());
            end_burst();
        } else {
            const ToneNote note = m_queue.pop();
            m_remaining_ticks = note.ticks;
            m_machine.platform().speaker_note(m_machine.now(), note.divisor, note.ticks);
        }
    }
    // The tick counter goes on from burst to burst; the time of day itself is machine time.
    m_tick_count = static_cast<std::uint8_t>((m_tick_count + 1) % 32);
}

void ToneOutput::silence() {
    // Between the start of the tick process and its first tick nothing sounds yet.
    if (m_remaining_ticks > 0) {
        m_machine.platform().speaker_off(m_machine.now());
    }
    end_burst();
}

void ToneOutput::end_burst() {
    m_machine.stop_tone_ticks();
    m_tone_timer_active = false;
    m_remaining_ticks = 0;
    m_queue.clear();
}

}  // namespace quinzelot
