#pragma once

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/host/diagnostic.h"
#include "platform/host/user_folder.h"

namespace quinzelot {

// A start from a cold page cache spent most of its time in the loader reading the window
// module's libraries (SDL and some fifty libraries of the display and sound systems under it)
// one after another, each as it came to it. The libraries the module loaded are remembered in
// the user's cache folder, as the loader found them, and the next start reads them ahead on a
// few threads while the loader works through them. The list is a cache: where it is missing,
// stale or cannot be written, the module loads as it would without it.

// The list of the window module's libraries: $XDG_CACHE_HOME/quinzelot/window-libraries, else
// ~/.cache/...; nullopt where no cache folder is known.
std::optional<std::filesystem::path> window_library_list(
    const EnvironmentLookup& environment = process_environment);

// The files a list names, one absolute path a line; other lines are skipped. A list that cannot
// be read, or is larger than any list this program writes, names nothing.
std::vector<std::filesystem::path> read_library_list(const std::filesystem::path& list);

// Writes `libraries` as the list at `list`, whole (beside it, then renamed), making its folder;
// false where it cannot.
bool write_library_list(const std::filesystem::path& list,
                        const std::vector<std::filesystem::path>& libraries);

// The shared objects loaded in this process, in the order the loader loaded them, by the paths
// it found them at (the program and the kernel's vDSO, which have none, left out).
std::vector<std::filesystem::path> loaded_libraries();

// Writes the libraries loaded now as the list at `list` where they differ from `listed`, what it
// held; true where it wrote it.
bool remember_loaded_libraries(const std::filesystem::path& list,
                               const std::vector<std::filesystem::path>& listed);

// Whether reading `listed` ahead can save a start anything: the first listed file that is not
// among the `loaded` ones (the module itself) is not in the page cache. A start with its files
// cached would only pay for the threads.
bool worth_reading_ahead(const std::vector<std::filesystem::path>& listed,
                         const std::vector<std::filesystem::path>& loaded);

// Reads `files` into the page cache on threads of its own, several at a time, in their order;
// what is not a regular file that can be opened is skipped. The threads only ask the kernel for
// the reads, which go on without them; the destructor waits for the threads. Where no thread can
// be made, nothing is read ahead.
class ReadAhead {
  public:
    explicit ReadAhead(std::vector<std::filesystem::path> files);
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

  private:
    void read_files();

    std::vector<std::filesystem::path> m_files;
    std::atomic<std::size_t> m_next{0};
    std::vector<std::thread> m_threads;
};

// module_symbol(file_name, symbol) with the libraries named in `list` read ahead while the
// module loads, where that is worth it; once it has loaded, `list` is written anew where the
// libraries now loaded differ from it. Without a list the module just loads.
Checked<void*> module_symbol_read_ahead(const std::string& file_name, const char* symbol,
                                        const std::optional<std::filesystem::path>& list);

}  // namespace quinzelot
