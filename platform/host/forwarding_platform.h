#pragma once

#include "platform/seam/platform.h"

namespace quinzelot {

// A platform that hands every call on to another one: a decorator derives from it and overrides
// only the calls it watches, calling the base to pass them on.
class ForwardingPlatform : public Platform {
  public:
    explicit ForwardingPlatform(Platform& inner) : m_inner(inner) {}

    void attach_display(const Display& display) override { m_inner.attach_display(display); }
    std::uint32_t start_time_of_day_hundredths() const override {
        return m_inner.start_time_of_day_hundredths();
    }
    void advance(MachineTime now) override { m_inner.advance(now); }
    MachineTime wait(MachineTime now, MachineTime limit) override {
        return m_inner.wait(now, limit);
    }
    std::optional<InputEvent> poll_input(MachineTime now) override {
        return m_inner.poll_input(now);
    }
    void speaker_note(MachineTime at, std::uint16_t divisor, std::uint16_t ticks) override {
        m_inner.speaker_note(at, divisor, ticks);
    }
    void speaker_off(MachineTime at) override { m_inner.speaker_off(at); }
    void bell(MachineTime at) override { m_inner.bell(at); }
    void console_write(std::string_view bytes) override { m_inner.console_write(bytes); }
    bool console_is_interactive() const override { return m_inner.console_is_interactive(); }

  private:
    Platform& m_inner;
};

}  // namespace quinzelot
