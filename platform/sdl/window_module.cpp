// The entry of the window's module: the one symbol it shows the program that loads it.
#include "platform/sdl/window.h"

extern "C" {
__attribute__((visibility("default"))) int quinzelot_run_in_window(
    const quinzelot::WindowOptions& options,
    const std::function<int(quinzelot::Platform&)>& program);
}

int quinzelot_run_in_window(const quinzelot::WindowOptions& options,
                            const std::function<int(quinzelot::Platform&)>& program) {
    static_assert(std::is_same_v<decltype(quinzelot_run_in_window), quinzelot::RunInWindow>);
    return quinzelot::run_in_window(options, program);
}
