#include "app/loadable_module.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>
#include <vector>

namespace quinzelot {
namespace {

namespace fs = std::filesystem;

// The folders a module may be in, in order: the program's own, then its library folder.
std::vector<fs::path> module_folders() {
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (error) {
        return {};
    }
    const fs::path folder = program.parent_path();
    return {folder, (folder / QUINZELOT_MODULES_FROM_PROGRAM).lexically_normal()};
}

}  // namespace

Checked<void*> module_symbol(const std::string& file_name, const char* symbol) {
    std::string tried;
    for (const fs::path& folder : module_folders()) {
        const fs::path path = folder / file_name;
        std::error_code error;
        if (!fs::exists(path, error)) {
            tried += (tried.empty() ? "" : " or ") + path.string();
            continue;
        }
        // Never closed: its code runs until the program ends.
        void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr) {
            return Diagnostic{path.string(), dlerror()};
        }
        void* address = dlsym(module, symbol);
        if (address == nullptr) {
            return Diagnostic{path.string(), std::string("has no ") + symbol};
        }
        return address;
    }
    return Diagnostic{file_name, "not found (looked for " + tried + ")"};
}

}  // namespace quinzelot
