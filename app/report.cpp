/*
 * Works out the name that starts the program's messages and prints diagnostics after it.
 */
#include "app/report.h"

namespace quinzelot {

// The view points into `argv0`, which must outlive it. "/usr/bin/game" gives "game"; a null
// pointer, an empty string or a path ending in '/' gives the fallback.
std::string_view program_name(const char* argv0) {
    std::string_view name = argv0 == nullptr ? "" : argv0;
    if (const std::size_t slash = name.rfind('/'); slash != std::string_view::npos) {
        name.remove_prefix(slash + 1);
    }
    return name.empty() ? "quinzelot" : name;
}

void report(std::ostream& out, std::string_view program, const Diagnostic& diagnostic) {
    out << program << ": " << describe(diagnostic) << "\n";
}

}  // namespace quinzelot
