#include "app/library_prefetch.h"

#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <system_error>

#include "app/loadable_module.h"
#include "platform/host/whole_file.h"

namespace quinzelot {
namespace {

namespace fs = std::filesystem;

// The window's list holds some sixty paths: these bounds keep a damaged list from costing more
// than a moment.
constexpr std::size_t kMaxListBytes = 256 * 1024;
constexpr std::size_t kMaxListedFiles = 1024;
// Past any library's size (the largest, a graphics driver, is some 40 MB): a list naming a huge
// file reads no more of it than this.
constexpr off_t kMaxReadAheadBytes = 64 * 1024 * 1024;
// Enough reads at once to keep the disk busy while each thread waits for a file's first block.
constexpr int kReadAheadThreads = 4;

// Asks the kernel to read the whole of one regular file into the page cache. O_NONBLOCK: a list
// naming a pipe must not hang the start.
void read_ahead(const fs::path& file) {
    const int descriptor = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        return;
    }
    struct stat status {};
    if (fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode)) {
        static_cast<void>(readahead(
            descriptor, 0, static_cast<size_t>(std::min(status.st_size, kMaxReadAheadBytes))));
    }
    close(descriptor);
}

// Whether the first page of `file` is in the page cache: a read that may not wait for the disk.
// A system without such reads (the browser build's) reads nothing ahead.
bool first_page_cached(const fs::path& file) {
#ifndef RWF_NOWAIT
    static_cast<void>(file);
    return true;
#else
    const int descriptor = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        return false;
    }
    char byte = 0;
    iovec into{&byte, 1};
    const bool cached = preadv2(descriptor, &into, 1, 0, RWF_NOWAIT) >= 0;
    close(descriptor);
    return cached;
#endif
}

int add_loaded(struct dl_phdr_info* info, size_t /*size*/, void* data) {
    const std::string_view name = info->dlpi_name == nullptr ? "" : info->dlpi_name;
    if (!name.empty() && name.front() == '/') {
        static_cast<std::vector<fs::path>*>(data)->emplace_back(name);
    }
    return 0;
}

}  // namespace

std::optional<fs::path> window_library_list(const EnvironmentLookup& environment) {
    return program_cache_file("window-libraries", environment);
}

std::vector<fs::path> read_library_list(const fs::path& list) {
    std::error_code error;
    const std::uintmax_t bytes = fs::file_size(list, error);
    if (error || bytes > kMaxListBytes) {
        return {};
    }
    std::ifstream in(list);
    std::vector<fs::path> files;
    for (std::string line; files.size() < kMaxListedFiles && std::getline(in, line);) {
        if (!line.empty() && line.front() == '/') {
            files.emplace_back(line);
        }
    }
    return files;
}

bool write_library_list(const fs::path& list, const std::vector<fs::path>& libraries) {
    std::string lines;
    for (const fs::path& library : libraries) {
        if (library.string().find('\n') == std::string::npos) {
            lines += library.string() + '\n';
        }
    }
    std::error_code error;
    fs::create_directories(list.parent_path(), error);
    return !write_whole_file(list.string(), lines).has_value();
}

std::vector<fs::path> loaded_libraries() {
    std::vector<fs::path> loaded;
    dl_iterate_phdr(add_loaded, &loaded);
    return loaded;
}

bool remember_loaded_libraries(const fs::path& list, const std::vector<fs::path>& listed) {
    const std::vector<fs::path> loaded = loaded_libraries();
    return loaded != listed && write_library_list(list, loaded);
}

bool worth_reading_ahead(const std::vector<fs::path>& listed, const std::vector<fs::path>& loaded) {
    const auto first_new = std::find_if(listed.begin(), listed.end(), [&](const fs::path& file) {
        return std::find(loaded.begin(), loaded.end(), file) == loaded.end();
    });
    return first_new != listed.end() && !first_page_cached(*first_new);
}

ReadAhead::ReadAhead(std::vector<fs::path> files) : m_files(std::move(files)) {
    const std::size_t threads = std::min<std::size_t>(kReadAheadThreads, m_files.size());
    // Where no more threads can be made (a limit on processes), those started read it all.
    try {
        for (std::size_t thread = 0; thread < threads; ++thread) {
            m_threads.emplace_back([this] { read_files(); });
        }
    } catch (const std::system_error&) {
    }
}

ReadAhead::~ReadAhead() {
    for (std::thread& thread : m_threads) {
        thread.join();
    }
}

void ReadAhead::read_files() {
    for (std::size_t next = m_next++; next < m_files.size(); next = m_next++) {
        read_ahead(m_files[next]);
    }
}

Checked<void*> module_symbol_read_ahead(const std::string& file_name, const char* symbol,
                                        const std::optional<fs::path>& list) {
    if (!list) {
        return module_symbol(file_name, symbol);
    }
    const std::vector<fs::path> listed = read_library_list(*list);
    std::optional<ReadAhead> reading(std::in_place, worth_reading_ahead(listed, loaded_libraries())
                                                        ? listed
                                                        : std::vector<fs::path>{});
    Checked<void*> entry = module_symbol(file_name, symbol);
    reading.reset();
    if (entry.ok()) {
        // A list that cannot be written only leaves the next start reading as it did before.
        static_cast<void>(remember_loaded_libraries(*list, listed));
    }
    return entry;
}

}  // namespace quinzelot
