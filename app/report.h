#pragma once

#include <ostream>
#include <string_view>

#include "platform/host/diagnostic.h"

namespace quinzelot {

// The name the program was started by, for the lines it prints: the last part of argv[0], or
// "quinzelot" where there is none.
std::string_view program_name(const char* argv0);

// Writes the one line "PROGRAM: where: problem" to `out` (standard error).
void report(std::ostream& out, std::string_view program, const Diagnostic& diagnostic);

}  // namespace quinzelot
