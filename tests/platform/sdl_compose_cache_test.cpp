/*
 * Runs compose_cache_folder over a table of made-up environments and compares the folder it
 * returns, or the lack of one. The variables reach it through lookup_in, so a case is set up
 * without touching those of the process itself.
 */
#include "platform/sdl/compose_cache.h"

#include <gtest/gtest.h>

#include "support/fake_environment.h"
#include "support/temp_dir.h"

namespace quinzelot {
namespace {

using testing::Environment;
using testing::lookup_in;

TEST(ComposeCache, KeptInTheCacheFolderOnlyWhereTheUserHasNoneForXlib) {
    // A real folder on disk is needed: the case that uses it sets nothing but HOME, like the plain
    // ~/.cache case, so only the entry created inside can make the results differ.
    const testing::TempDir home_with_cache;
    std::filesystem::create_directory(home_with_cache.path() / ".compose-cache");
    const std::string home = "/home/player";
    struct Case {
        const char* what;
        Environment environment;
        bool for_root;
        // An empty pair of braces in the table is nullopt, meaning no folder, and not an empty
        // path.
        std::optional<std::filesystem::path> expected;
    };
    const Case cases[] = {
        {"the cache folder's variable",
         {{"HOME", home}, {"XDG_CACHE_HOME", "/var/cache/player"}},
         false,
         "/var/cache/player/quinzelot/compose"},
        {"~/.cache without it", {{"HOME", home}}, false, home + "/.cache/quinzelot/compose"},
        {"an empty XCOMPOSECACHE counts as none",
         {{"HOME", home}, {"XCOMPOSECACHE", ""}},
         false,
         home + "/.cache/quinzelot/compose"},
        {"the user's own XCOMPOSECACHE", {{"HOME", home}, {"XCOMPOSECACHE", "/mine"}}, false, {}},
        {"the user's own ~/.compose-cache", {{"HOME", home_with_cache.path().string()}}, false, {}},
        {"root, for whom Xlib keeps none", {{"HOME", home}}, true, {}},
        {"no home and no cache folder", {}, false, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(compose_cache_folder(lookup_in(c.environment), c.for_root), c.expected) << c.what;
    }
}

}  // namespace
}  // namespace quinzelot
