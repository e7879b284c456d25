#pragma once

#include <string>

#include "platform/host/diagnostic.h"

namespace quinzelot {

// The parts of the program that need large libraries (the window: SDL and the display and sound
// systems under it; clips: FFmpeg) are modules of their own, loaded only by a run that uses them,
// so that the program starts without those libraries. A module is found beside the program (the
// build tree) or in the program's library folder (where it is installed).
//
// The address of `symbol` in the module `file_name`, loaded once and kept for the rest of the
// run; or why it cannot be had.
Checked<void*> module_symbol(const std::string& file_name, const char* symbol);

}  // namespace quinzelot
