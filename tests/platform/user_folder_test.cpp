/*
 * Checks where user_folder looks for a folder and in which order: the named variable, then
 * user-dirs.dirs in the config folder, then the fallback name under the home, then ".". The
 * fixture lays out a fresh temporary home for each test, and each call gets its variables through
 * lookup_in from a map the test writes, so a case states its whole environment.
 */
#include "platform/host/user_folder.h"

#include <gtest/gtest.h>

#include "support/fake_environment.h"
#include "support/temp_dir.h"

namespace quinzelot {
namespace {

using testing::Environment;
using testing::lookup_in;

// A home with the folders Pictures, Photos and Shots (not Videos), and a config folder whose
// user-dirs.dirs names the pictures folder as the desktop writes it.
class UserFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        // Made before the files below, which go into two of these folders. Pictures, Photos and
        // Shots are each the answer of a different source, so a wrong result shows which source
        // was taken.
        for (const char* folder : {"Pictures", "Photos", "Shots", ".config", "other-config"}) {
            std::filesystem::create_directory(home() / folder);
        }
        testing::write_file(home() / ".config" / "user-dirs.dirs",
                            "# written by xdg-user-dirs-update\n"
                            "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                            "XDG_PICTURES_DIR=\"$HOME/Photos\"\n");
        // Names its folder by an absolute path, where the file in .config uses $HOME, so both
        // spellings are read.
        testing::write_file(home() / "other-config" / "user-dirs.dirs",
                            "XDG_PICTURES_DIR=\"" + (home() / "Shots").string() + "\"\n");
    }
    std::filesystem::path home() const { return m_home.path(); }

  private:
    testing::TempDir m_home;
};

TEST_F(UserFolder, TheEnvironmentThenUserDirsThenTheFallbackThenTheCurrentFolder) {
    const std::string home = this->home().string();
    struct Case {
        const char* what;
        Environment environment;
        std::filesystem::path expected;
    };
    // Pictures exists in all cases, so an earlier source that is skipped wrongly shows up as
    // Pictures.
    const Case cases[] = {
        {"the environment first",
         {{"HOME", home}, {"XDG_PICTURES_DIR", home + "/Shots"}},
         this->home() / "Shots"},
        {"$HOME in the environment's value",
         {{"HOME", home}, {"XDG_PICTURES_DIR", "$HOME/Shots"}},
         this->home() / "Shots"},
        {"a variable naming no folder is passed over",
         {{"HOME", home}, {"XDG_PICTURES_DIR", home + "/Gone"}},
         this->home() / "Photos"},
        {"user-dirs.dirs in ~/.config", {{"HOME", home}}, this->home() / "Photos"},
        {"user-dirs.dirs in XDG_CONFIG_HOME",
         {{"HOME", home}, {"XDG_CONFIG_HOME", home + "/other-config"}},
         this->home() / "Shots"},
        {"an empty XDG_CONFIG_HOME is ~/.config",
         {{"HOME", home}, {"XDG_CONFIG_HOME", ""}},
         this->home() / "Photos"},
        {"a config folder without user-dirs.dirs",
         {{"HOME", home}, {"XDG_CONFIG_HOME", home + "/Pictures"}},
         this->home() / "Pictures"},
        {"no home: the current folder", {}, "."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(user_folder("XDG_PICTURES_DIR", "Pictures", lookup_in(c.environment)), c.expected)
            << c.what;
    }
}

TEST_F(UserFolder, AKindWithoutItsFolderFallsBackToTheCurrentFolder) {
    // No XDG_VIDEOS_DIR line, no ~/Videos.
    const Environment environment{{"HOME", home().string()}};
    EXPECT_EQ(user_folder("XDG_VIDEOS_DIR", "Videos", lookup_in(environment)), ".");
    // The environment stays the same between the two calls; only the new folder turns "." into
    // ~/Videos.
    std::filesystem::create_directory(home() / "Videos");
    EXPECT_EQ(user_folder("XDG_VIDEOS_DIR", "Videos", lookup_in(environment)), home() / "Videos");
}

}  // namespace
}  // namespace quinzelot
