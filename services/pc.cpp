#include "services/pc.h"

namespace quinzelot {

Pc::Pc(Platform& platform)
    : machine(platform),
      text(machine, screen_state),
      keyboard(machine),
      interrupts(machine),
      clock(machine, platform.start_time_of_day_hundredths()),
      numbers(machine),
      graphics(machine, screen_state),
      shapes(machine, screen_state),
      tones(machine),
      frame(machine, text, keyboard) {
    // The start steps, in their order: the display is taken over, tone output is reset, the
    // keyboard hook goes in. The end steps undo them in every ending.
    platform.attach_display(screen_state.display);
    tones.stop_tones();
    clock.install_keyboard_hook();
    frame.add_end_step([this] { tones.stop_tones(); });
    frame.add_end_step([this] { text.restore_startup_display(); });
    frame.add_end_step([this] { clock.remove_hooks(); });
}

}  // namespace quinzelot
