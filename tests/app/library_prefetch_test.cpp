/*
 * Tests a list of shared libraries that is kept between runs and used to read files ahead at the
 * next start. The tests follow that path: where the list lives, how it is written and read back,
 * which libraries the running process has loaded, when the list is replaced, and whether reading
 * ahead pays. The list is treated as untrusted input on the way in, so damaged text, odd file
 * types and missing files must give fewer entries or no work, not a failure or a hang.
 */
#include "app/library_prefetch.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>

#include "support/fake_environment.h"
#include "support/temp_dir.h"

namespace quinzelot {
namespace {

namespace fs = std::filesystem;

// The temporary stream is closed at the end of the statement, so the text is in the file before
// the code under test opens it. A failed write is not reported here.
void write_text(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

TEST(LibraryList, KeptInTheUsersCacheFolder) {
    using testing::lookup_in;
    const testing::Environment with_cache_folder{{"HOME", "/home/p"}, {"XDG_CACHE_HOME", "/c"}};
    const testing::Environment home_only{{"HOME", "/home/p"}};
    const testing::Environment neither;
    // XDG_CACHE_HOME wins when both are set, and .cache under HOME is the fallback. With neither
    // there is no path at all, which callers must allow for.
    EXPECT_EQ(window_library_list(lookup_in(with_cache_folder)),
              fs::path("/c/quinzelot/window-libraries"));
    EXPECT_EQ(window_library_list(lookup_in(home_only)),
              fs::path("/home/p/.cache/quinzelot/window-libraries"));
    EXPECT_EQ(window_library_list(lookup_in(neither)), std::nullopt);
}

TEST(LibraryList, WrittenWholeAndReadBack) {
    const testing::TempDir dir;
    // Neither folder in between exists yet, so writing has to create both.
    const fs::path list = dir.path() / "not" / "yet" / "window-libraries";
    const std::vector<fs::path> long_list = {"/lib/a.so.1", "/usr/lib/b c.so", "/lib/d.so"};
    ASSERT_TRUE(write_library_list(list, long_list));
    EXPECT_EQ(read_library_list(list), long_list);
    // A shorter list leaves nothing of the longer one, and no file of its own beside it.
    ASSERT_TRUE(write_library_list(list, {"/lib/e.so"}));
    EXPECT_EQ(read_library_list(list), std::vector<fs::path>{"/lib/e.so"});
    EXPECT_EQ(std::distance(fs::directory_iterator(list.parent_path()), {}), 1);

    // Its folder cannot be made under a file.
    write_text(dir.path() / "file", "");
    EXPECT_FALSE(write_library_list(dir.path() / "file" / "window-libraries", long_list));
}

TEST(LibraryList, ReadTakesOnlyAbsolutePathsAndRefusesWhatNoRunWrote) {
    const testing::TempDir dir;
    std::string many;
    // 1100 lines are more than the 1024 that reading accepts, so the case below shows that the
    // surplus is cut off and the first part still used.
    for (int line = 0; line < 1100; ++line) {
        many += "/lib/l" + std::to_string(line) + ".so\n";
    }
    struct Case {
        const char* what;
        std::string text;
        std::size_t expected_count;
    };
    // In the first case only /lib/a.so and /lib/d.so count: the relative, empty and indented lines
    // are skipped, and the last line needs no line end. The explicit length of 5 keeps the zero
    // byte that would otherwise end the string. The last text is 307200 bytes and is refused
    // whole, although it starts with a slash.
    const Case cases[] = {
        {"paths among other lines", "/lib/a.so\nlib/b.so\n\n  /lib/c.so\n/lib/d.so", 2},
        {"no line end at all", "/lib/a.so", 1},
        {"binary junk", std::string("\0\x7f\xff/\n", 5), 0},
        {"more lines than any list holds", many, 1024},
        {"larger than any list", std::string(300 * 1024, '/'), 0},
    };
    for (const Case& c : cases) {
        const fs::path list = dir.path() / "list";
        write_text(list, c.text);
        const std::vector<fs::path> read = read_library_list(list);
        EXPECT_EQ(read.size(), c.expected_count) << c.what;
        EXPECT_TRUE(std::all_of(read.begin(), read.end(), [](const fs::path& file) {
            return file.is_absolute();
        })) << c.what;
    }
    EXPECT_TRUE(read_library_list(dir.path() / "missing").empty());
    EXPECT_TRUE(read_library_list(dir.path()).empty()) << "a folder";
}

TEST(LoadedLibraries, AreTheFilesTheLoaderFound) {
    const std::vector<fs::path> loaded = loaded_libraries();
    EXPECT_TRUE(std::any_of(loaded.begin(), loaded.end(), [](const fs::path& file) {
        // rfind with position 0 can match only at the start, so this asks whether the name begins
        // with libc.so, whatever version follows.
        return file.filename().string().rfind("libc.so", 0) == 0;
    }));
    for (const fs::path& file : loaded) {
        EXPECT_TRUE(file.is_absolute()) << file;
        EXPECT_TRUE(fs::exists(file)) << file;
    }
}

TEST(LoadedLibraries, RememberedOnlyWhereTheyDifferFromTheList) {
    const testing::TempDir dir;
    const fs::path list = dir.path() / "window-libraries";
    EXPECT_FALSE(remember_loaded_libraries(list, loaded_libraries()));
    EXPECT_FALSE(fs::exists(list));
    // The second argument is the list as it was read before. It differs from what is loaded, so
    // the file is written, and with the libraries loaded now, not with the list passed in.
    EXPECT_TRUE(remember_loaded_libraries(list, {"/lib/gone.so"}));
    EXPECT_EQ(read_library_list(list), loaded_libraries());
}

TEST(ReadAhead, WorthItOnlyWhereTheFirstFileNotLoadedIsNotCached) {
    const testing::TempDir dir;
    const fs::path written = dir.path() / "just-written.so";
    write_text(written, "a file just written is in the page cache");
    const fs::path loaded = dir.path() / "loaded.so";
    const fs::path missing = dir.path() / "missing.so";
    struct Case {
        const char* what;
        std::vector<fs::path> listed;
        bool expected;
    };
    const Case cases[] = {
        {"the first new file cached", {loaded, written, missing}, false},
        {"the first new file missing", {loaded, missing, written}, true},
        {"nothing new", {loaded}, false},
        {"an empty list", {}, false},
    };
    // Entries already loaded are passed over and the first remaining one decides alone. In the
    // first case that is the cached file, so the missing one after it changes nothing; in the
    // second the missing file comes first and the answer is true.
    for (const Case& c : cases) {
        EXPECT_EQ(worth_reading_ahead(c.listed, {loaded}), c.expected) << c.what;
    }
}

TEST(ReadAhead, SkipsWhatIsNotAFileItCanRead) {
    const testing::TempDir dir;
    const fs::path file = dir.path() / "library.so";
    write_text(file, std::string(100000, 'x'));
    const fs::path pipe = dir.path() / "pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // Opening a pipe for reading waits for a writer: a list naming one must not hang the start.
    { const ReadAhead reading({dir.path() / "missing.so", dir.path(), pipe, file, "/dev/null"}); }
    { const ReadAhead nothing({}); }
    // There is no result to compare: getting here means that both objects were built and destroyed
    // without throwing or waiting forever.
    SUCCEED();
}

}  // namespace
}  // namespace quinzelot
