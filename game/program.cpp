#include "game/program.h"

#include <memory>

#include "game/start_up.h"

namespace quinzelot {

int run_quinzelot(Platform& platform) {
    // The PC's state is large (two screens); keep it off the stack.
    const auto pc = std::make_unique<Pc>(platform);
    const auto game = std::make_unique<GameState>();
    return pc->frame.run([&] { run_game(*pc, *game); });
}

}  // namespace quinzelot
