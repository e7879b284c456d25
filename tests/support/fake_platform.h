#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/seam/platform.h"

namespace quinzelot::testing {

// A platform for unit tests: input events queued at given machine times, and a log of what
// the services sent out. Waits jump to the next queued event; with none left they end the run.
class FakePlatform : public Platform {
  public:
    struct Timed {
        MachineTime at;
        InputEvent event;
    };
    struct Sound {
        enum class Kind { note, off, bell } kind;
        MachineTime at;
        std::uint16_t divisor = 0;
        std::uint16_t ticks = 0;
        friend bool operator==(const Sound&, const Sound&) = default;
    };

    void queue(MachineTime at, InputEvent event) { m_input.push_back({at, event}); }

    MachineTime wait(MachineTime now, MachineTime limit) override {
        if (m_input.empty()) {
            if (!m_wait_forever) {
                throw HostStop{0};
            }
            return limit;
        }
        return std::max(now, std::min(limit, m_input.front().at));
    }
    std::optional<InputEvent> poll_input(MachineTime now) override {
        if (m_input.empty() || m_input.front().at > now) {
            return std::nullopt;
        }
        InputEvent event = m_input.front().event;
        m_input.pop_front();
        return event;
    }
    void speaker_note(MachineTime at, std::uint16_t divisor, std::uint16_t ticks) override {
        sounds.push_back({Sound::Kind::note, at, divisor, ticks});
    }
    void speaker_off(MachineTime at) override { sounds.push_back({Sound::Kind::off, at}); }
    void bell(MachineTime at) override { sounds.push_back({Sound::Kind::bell, at}); }
    void console_write(std::string_view bytes) override { console.append(bytes); }

    // Waits with no input left let time run on instead of ending the run.
    void wait_forever() { m_wait_forever = true; }

    std::vector<Sound> sounds;
    std::string console;

  private:
    std::deque<Timed> m_input;
    bool m_wait_forever = false;
};

}  // namespace quinzelot::testing
