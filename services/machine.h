#pragma once

#include <functional>
#include <vector>

#include "platform/seam/platform.h"
#include "services/pointer_input.h"

namespace quinzelot {

// The one clock of the program. Machine time advances only inside service calls: each call spends
// its fixed cost, and a wait jumps straight to the next moment that can end it. The PC's
// asynchronous processes (the clock tick, the tone tick, the keyboard) are events at known machine
// times, run in order whenever machine time passes them, so a run is a pure function of its input.
class Machine {
  public:
    using KeyListener = std::function<void(const KeyEvent&)>;
    using TickListener = std::function<void()>;

    explicit Machine(Platform& platform);
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    Platform& platform() { return m_platform; }
    MachineTime now() const { return m_now; }

    // Spends `clocks` of machine time, running every event due on the way, then takes the input
    // that has arrived: the pointer's moves, and then at most one change of its buttons or one
    // key event (see PointerInput for the buttons).
    void spend(MachineTime clocks);

    // Lets machine time pass until `done()` holds, from event to event, never spinning.
    template <class Done>
    void wait_until(Done done) {
        while (!done()) {
            wait_step();
        }
    }
    // One step of a wait: up to the next timer event, or earlier when input may arrive.
    void wait_step();

    // Key listeners see every key press and release, in the order they were added.
    void add_key_listener(KeyListener listener);
    // Clock-tick listeners run on every clock tick (machine times 65536 k).
    void add_clock_tick_listener(TickListener listener);

    // Starts the tone-tick process: `tick` runs at every tone tick (machine times 2048 k) from the
    // next one after now until stop_tone_ticks. Starting it while it runs changes nothing.
    void start_tone_ticks(TickListener tick);
    void stop_tone_ticks();
    bool tone_ticks_running() const { return m_tone_tick != nullptr; }

    // The pointing device as the pointer service reports it now.
    const MouseState& mouse() const { return m_pointer.reported(); }
    // The pointer service's report of buttons and position: the buttons count as read.
    MouseState read_mouse() { return m_pointer.read(m_now); }
    // The pointer driver's reset: it starts over from the device's newest state.
    void reset_mouse() { m_pointer.reset(m_now); }

  private:
    void advance_to(MachineTime target);
    void run_timer_events_until(MachineTime target);
    MachineTime next_timer_event() const;
    void take_input();

    Platform& m_platform;
    MachineTime m_now = 0;
    MachineTime m_next_clock_tick = kClockTickClocks;
    MachineTime m_next_tone_tick = 0;
    TickListener m_tone_tick;
    std::vector<KeyListener> m_key_listeners;
    std::vector<TickListener> m_clock_tick_listeners;
    PointerInput m_pointer;
};

}  // namespace quinzelot
