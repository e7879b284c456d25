#include "services/machine.h"

#include <algorithm>
#include <utility>

namespace quinzelot {

Machine::Machine(Platform& platform) : m_platform(platform) {}

void Machine::spend(MachineTime clocks) {
    advance_to(m_now + clocks);
}

void Machine::wait_step() {
    const MachineTime limit = next_timer_event();
    const MachineTime target = std::clamp(m_platform.wait(m_now, limit), m_now, limit);
    advance_to(target);
}

void Machine::add_key_listener(KeyListener listener) {
    m_key_listeners.push_back(std::move(listener));
}

void Machine::add_clock_tick_listener(TickListener listener) {
    m_clock_tick_listeners.push_back(std::move(listener));
}

void Machine::start_tone_ticks(TickListener tick) {
    if (m_tone_tick) {
        return;
    }
    m_tone_tick = std::move(tick);
    m_next_tone_tick = (m_now / kToneTickClocks + 1) * kToneTickClocks;
}

void Machine::stop_tone_ticks() {
    m_tone_tick = nullptr;
}

void Machine::advance_to(MachineTime target) {
    run_timer_events_until(target);
    m_now = target;
    m_platform.advance(m_now);
    take_input();
}

MachineTime Machine::next_timer_event() const {
    return m_tone_tick ? std::min(m_next_clock_tick, m_next_tone_tick) : m_next_clock_tick;
}

void Machine::run_timer_events_until(MachineTime target) {
    while (next_timer_event() <= target) {
        m_now = next_timer_event();
        // The tone tick comes first where both fall together: on the PC it is the tone-tick
        // handler that passes the tick on to the time-of-day clock.
        if (m_tone_tick && m_next_tone_tick == m_now) {
            m_next_tone_tick += kToneTickClocks;
            // The tick may stop the process; keep the callable alive while it runs.
            const TickListener tick = m_tone_tick;
            tick();
        }
        if (m_next_clock_tick == m_now) {
            m_next_clock_tick += kClockTickClocks;
            for (const TickListener& listener : m_clock_tick_listeners) {
                listener();
            }
        }
    }
}

void Machine::take_input() {
    // Key events are taken one per step so that a burst of typed keys reaches a reader one by
    // one, as from a typist, each stamped with its own time; so are changes of the buttons.
    if (m_pointer.take_held(m_now)) {
        return;
    }
    while (std::optional<InputEvent> event = m_platform.poll_input(m_now)) {
        if (const MouseState* mouse = std::get_if<MouseState>(&*event)) {
            if (m_pointer.take(*mouse, m_now)) {
                return;
            }
            continue;
        }
        const KeyEvent& key = std::get<KeyEvent>(*event);
        for (const KeyListener& listener : m_key_listeners) {
            listener(key);
        }
        return;
    }
}

}  // namespace quinzelot
