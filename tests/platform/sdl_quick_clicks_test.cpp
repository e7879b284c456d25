// The whole game in a window (SDL's offscreen driver), played by injected host events: clicks
// whose press and release reach the window together, as a touchpad tap or a synthetic click
// gives them, each fire a shot.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "game/program.h"
#include "platform/host/forwarding_platform.h"
#include "platform/host/text_dump.h"
#include "platform/sdl/testing/test_hooks.h"
#include "platform/sdl/window.h"

namespace quinzelot {
namespace {

using namespace sdl_testing;

constexpr MachineTime kOneSecond = kTimerHz;
constexpr int kClicks = 20;
// The first note of every shot: row 198, 3 x 198 + 50 Hz, one tone tick.
constexpr std::uint16_t kShotStartDivisor = 1193180 / 644;

// Plays from the game thread: looks at the screen every few milliseconds of machine time and
// gives the host's input once the game waits for it, so that no wall clock decides anything.
class Player : public ForwardingPlatform {
  public:
    using ForwardingPlatform::ForwardingPlatform;

    int shots = 0;

    void attach_display(const Display& display) override {
        m_display = &display;
        ForwardingPlatform::attach_display(display);
    }
    void advance(MachineTime now) override {
        if (m_display != nullptr && now >= m_next_look) {
            m_next_look = now + kOneSecond / 200;
            look_and_play();
        }
        ForwardingPlatform::advance(now);
    }
    void speaker_note(MachineTime at, std::uint16_t divisor, std::uint16_t ticks) override {
        shots += divisor == kShotStartDivisor && ticks == 1 ? 1 : 0;
        ForwardingPlatform::speaker_note(at, divisor, ticks);
    }

  private:
    enum class Stage { difficulty, title, round, done };

    // A press and its release at once, on the bottom row under game column 160.
    static void quick_click() {
        inject_button(HostButton::left, KeyDirection::down, 321, 479);
        inject_button(HostButton::left, KeyDirection::up, 321, 479);
    }

    void look_and_play() {
        const std::string screen = text_dump(*m_display);
        const bool round_over = screen.find("Die Zeit ist um") != std::string::npos;
        switch (m_stage) {
            case Stage::difficulty:
                if (screen.find("Schwierigkeitsgrad") != std::string::npos) {
                    inject_key("1", KeyDirection::down, {});
                    inject_text("1");
                    inject_key("1", KeyDirection::up, {});
                    inject_key("Return", KeyDirection::down, {});
                    m_stage = Stage::title;
                }
                break;
            case Stage::title:
                if (screen.find("linke Maustaste") != std::string::npos) {
                    quick_click();
                    m_stage = Stage::round;
                }
                break;
            case Stage::round:
                if (screen.find("Punkte:") != std::string::npos) {
                    for (int click = 0; click < kClicks; ++click) {
                        quick_click();
                    }
                    m_stage = Stage::done;
                }
                break;
            case Stage::done:
                if (shots == kClicks || round_over) {
                    inject_quit();
                }
                break;
        }
    }

    const Display* m_display = nullptr;
    MachineTime m_next_look = 0;
    Stage m_stage = Stage::difficulty;
};

TEST(SdlQuickClicks, EveryClickOfABurstInARoundFiresAShot) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
    int shots = 0;
    const int status = run_in_test_window(WindowOptions{.scale = 2}, [&](Platform& platform) {
        Player player(platform);
        const int exit_status = run_quinzelot(player);
        shots = player.shots;
        return exit_status;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(shots, kClicks);
}

}  // namespace
}  // namespace quinzelot
