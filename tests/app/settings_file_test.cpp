/*
 * Tests the settings of the window as text and as a file. The text tests parse lines into options
 * with a warning for each line refused, write options out as text, change just the window's lines
 * in existing text, and lay the command line over the file. The file tests then use these steps on
 * disk: loading creates a missing file with the defaults, and remembering the window rewrites it.
 * Options are compared through a one-line summary and warnings through their described text, so a
 * failed test shows readable values.
 */
#include "app/settings_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace quinzelot {
namespace {

using testing::read_file;
using testing::TempDir;

// The settings as one line each, to compare whole.
std::string summary(const WindowOptions& options) {
    // Names each of the seven settings, with a dash for a screenshot folder or window size that is
    // not set. A new setting has to be added here too, or the comparisons in this file would not
    // notice when it is wrong.
    return "scale " + std::to_string(options.scale) + ", integer " +
           (options.integer_scale ? "yes" : "no") + ", " +
           (options.scaler == Scaler::sharp ? "sharp" : "nearest") + ", fullscreen " +
           (options.fullscreen ? "yes" : "no") + ", mute " + (options.mute ? "yes" : "no") +
           ", shots " + options.screenshot_folder.value_or("-") + ", size " +
           (options.window_size ? std::to_string(options.window_size->width) + "x" +
                                      std::to_string(options.window_size->height)
                                : "-");
}

// Turns warnings into plain strings, which can be compared as a list, so their number and order
// are checked along with their words.
std::vector<std::string> described(const std::vector<Diagnostic>& warnings) {
    std::vector<std::string> lines;
    for (const Diagnostic& warning : warnings) {
        lines.push_back(describe(warning));
    }
    return lines;
}

// What summary gives when no line of the file took effect. Scale 0 is also what the value fit is
// read as.
constexpr const char* kDefaults =
    "scale 0, integer no, sharp, fullscreen no, mute no, shots -, size -";

TEST(SettingsFile, ReadsEachLineAndNamesTheLinesItCannotTake) {
    // A screenshot folder is taken only if it exists, so the good case needs a real one, and the
    // system's temporary folder serves on any machine.
    const std::string folder = std::filesystem::temp_directory_path().string();
    struct Case {
        std::string text;
        std::string expected;
        std::vector<std::string> warnings;
    };
    const Case cases[] = {
        {"", kDefaults, {}},
        {"# a comment\n\n   \n  # indented comment\n", kDefaults, {}},
        {"scale = 3\ninteger_scale = yes\nscaler = nearest\nfullscreen = yes\nmute = yes\n"
         "screenshot_folder = " +
             folder + "\nwindow_size = 1024x768\n",
         "scale 3, integer yes, nearest, fullscreen yes, mute yes, shots " + folder +
             ", size 1024x768",
         {}},
        {"  scale=fit  \r\nmute=\tyes\r\n",
         "scale 0, integer no, sharp, fullscreen no, mute yes, shots -, size -",
         {}},
        {"scale = 17\nmute = yes\n",
         "scale 0, integer no, sharp, fullscreen no, mute yes, shots -, size -",
         {"settings.conf:1: scale: expected fit or a whole number 1 to 16; the default is kept"}},
        {"fullscreen = true\n",
         kDefaults,
         {"settings.conf:1: fullscreen: expected yes or no; the default is kept"}},
        {"\nwindow_size = 800\n",
         kDefaults,
         {"settings.conf:2: window_size: expected WIDTHxHEIGHT, each a whole number 1 to 16384; "
          "the default is kept"}},
        {"window_size = 0x600\n",
         kDefaults,
         {"settings.conf:1: window_size: expected WIDTHxHEIGHT, each a whole number 1 to 16384; "
          "the default is kept"}},
        {"screenshot_folder = /no/such/folder\n",
         kDefaults,
         {"settings.conf:1: screenshot_folder: no such folder /no/such/folder; the default is "
          "kept"}},
        {"volume = 11\njust words\nscale = 2\nscale = 4\n",
         "scale 2, integer no, sharp, fullscreen no, mute no, shots -, size -",
         {"settings.conf:1: unknown setting volume", "settings.conf:2: expected a line key = value",
          "settings.conf:4: scale is set twice; the first is kept"}},
        {"mute = yes", "scale 0, integer no, sharp, fullscreen no, mute yes, shots -, size -", {}},
    };
    for (const Case& c : cases) {
        // The text is passed in directly and no file is opened; the name serves to start each
        // warning.
        const SettingsRead read = read_settings(c.text, "settings.conf");
        EXPECT_EQ(summary(read.options), c.expected) << c.text;
        EXPECT_EQ(described(read.warnings), c.warnings) << c.text;
    }
}

// What is written is read back the same, and says what each key is for.
TEST(SettingsFile, AWrittenFileReadsBackAsItsSettings) {
    // Fullscreen is left off and the rest is changed from the defaults, so a setting that is lost
    // in writing or reading shows in the summary.
    WindowOptions options;
    options.scale = 5;
    options.integer_scale = true;
    options.scaler = Scaler::nearest;
    options.mute = true;
    options.screenshot_folder = std::filesystem::temp_directory_path().string();
    options.window_size = Size{900, 700};
    // The defaults are tried as well, because a setting without a value must also be written in a
    // form that reads back without a warning.
    for (const WindowOptions& written : {WindowOptions{}, options}) {
        const std::string text = settings_text(written);
        const SettingsRead read = read_settings(text, "written");
        EXPECT_EQ(summary(read.options), summary(written)) << text;
        EXPECT_TRUE(read.warnings.empty()) << text;
        EXPECT_NE(text.find("# The folder for screenshots"), std::string::npos);
    }
}

TEST(SettingsFile, TheWindowsStateChangesItsOwnLinesAndKeepsTheRest) {
    struct Case {
        std::string text;
        WindowState state;
        std::string expected;
    };
    // In the first case only the value of window_size changes, as fullscreen already says no; the
    // comments, the order and the other lines come back as they were. A state without a size
    // leaves the size line alone. Missing lines go to the end, fullscreen before window_size.
    const Case cases[] = {
        {"# mine\nscale = 2\nfullscreen = no\n# size\nwindow_size =\nmute = yes\n",
         {Size{800, 600}, false},
         "# mine\nscale = 2\nfullscreen = no\n# size\nwindow_size = 800x600\nmute = yes\n"},
        // Closed fullscreen: the size it had out of fullscreen stays.
        {"fullscreen = no\nwindow_size = 640x480\n",
         {std::nullopt, true},
         "fullscreen = yes\nwindow_size = 640x480\n"},
        // Lines that are missing are added; a bad line elsewhere is left for the user.
        {"mute = maybe\n",
         {Size{1000, 750}, false},
         "mute = maybe\nfullscreen = no\nwindow_size = 1000x750\n"},
        {"", {Size{320, 240}, true}, "fullscreen = yes\nwindow_size = 320x240\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(with_window_state(c.text, c.state), c.expected) << c.text;
    }
}

TEST(SettingsFile, TheCommandLineWinsOverTheFile) {
    // Each value set here differs from the default, so the summary shows which side every setting
    // came from.
    WindowOptions file;
    file.scale = 3;
    file.scaler = Scaler::nearest;
    file.window_size = Size{700, 500};
    file.screenshot_folder = "/from/file";
    file.mute = true;
    WindowOptions given;
    // The third argument names the options that were really given. With none named, the values in
    // given are ignored and the file's settings come back unchanged.
    EXPECT_EQ(summary(with_command_line(file, given, {})), summary(file));
    given.scale = 2;
    given.scaler = Scaler::sharp;
    given.fullscreen = true;
    given.integer_scale = true;
    given.screenshot_folder = "/from/line";
    // What the command line holds without being given it never wins over the file's.
    EXPECT_EQ(summary(with_command_line(file, given, {"--fullscreen"})),
              "scale 3, integer no, nearest, fullscreen yes, mute yes, shots /from/file, size "
              "700x500");
    // Mute stays yes because --mute is not among the names, although given holds no. The size from
    // the file is gone in this case, while it stayed when --fullscreen alone was named, so a
    // remembered size does not outlive all of the command line's choices.
    EXPECT_EQ(summary(with_command_line(
                  file, given,
                  {"--scale", "--scaler", "--fullscreen", "--integer-scale", "--screenshot-dir"})),
              "scale 2, integer yes, sharp, fullscreen yes, mute yes, shots /from/line, size -");
}

TEST(SettingsFile, LivesInTheUsersConfigFolder) {
    const auto lookup = [](std::map<std::string, std::string> environment) {
        // The inner function keeps its own copy of the map. The parameter of the outer one is gone
        // once it returns, so capturing by reference would leave the lookup reading a dead object.
        return [environment](std::string_view name) -> std::optional<std::string> {
            const auto found = environment.find(std::string(name));
            if (found == environment.end()) {
                return std::nullopt;
            }
            return found->second;
        };
    };
    EXPECT_EQ(default_settings_path(lookup({{"XDG_CONFIG_HOME", "/x"}, {"HOME", "/h"}})),
              std::filesystem::path("/x/quinzelot/quinzelot.conf"));
    // An empty XDG_CONFIG_HOME counts as not set, so the path falls back to .config under HOME
    // instead of starting with an empty folder.
    EXPECT_EQ(default_settings_path(lookup({{"XDG_CONFIG_HOME", ""}, {"HOME", "/h"}})),
              std::filesystem::path("/h/.config/quinzelot/quinzelot.conf"));
    EXPECT_EQ(default_settings_path(lookup({})), std::nullopt);
}

// The first run writes the file with the defaults; later runs read it; the window's state goes
// back into it.
TEST(SettingsFile, IsWrittenOnTheFirstRunAndRemembersTheWindow) {
    const TempDir dir;
    // The folder new does not exist, so the first load has to create it along with the file.
    const std::filesystem::path path = dir.path() / "new" / "quinzelot.conf";
    const SettingsRead first = load_settings(path);
    EXPECT_TRUE(first.warnings.empty());
    EXPECT_EQ(read_file(path), settings_text(WindowOptions{}));
    // No diagnostic means that the write succeeded. This comes after the first load, so it changes
    // the file with the defaults that load has just written.
    EXPECT_EQ(remember_window_state(path, WindowState{Size{960, 720}, false}), std::nullopt);
    const SettingsRead second = load_settings(path);
    EXPECT_TRUE(second.warnings.empty());
    EXPECT_EQ(summary(second.options),
              "scale 0, integer no, sharp, fullscreen no, mute no, shots -, size 960x720");
    // Nothing is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(path.parent_path()),
                            std::filesystem::directory_iterator()),
              1);
}

// Settings kept elsewhere (a folder of dotfiles) through a link: the window's state goes into
// the file the link leads to, and the link stays.
TEST(SettingsFile, ALinkedFileIsWrittenThroughTheLink) {
    const TempDir dir;
    // The real file lies in another folder than the link, so a write that goes to the folder of
    // the link would leave this one unchanged.
    const std::filesystem::path kept = dir.path() / "dotfiles" / "quinzelot.conf";
    std::filesystem::create_directory(kept.parent_path());
    testing::write_file(kept, "mute = yes\n");
    const std::filesystem::path link = dir.path() / "quinzelot.conf";
    std::filesystem::create_symlink(kept, link);
    EXPECT_EQ(remember_window_state(link, WindowState{Size{640, 480}, true}), std::nullopt);
    // Moving a new file onto the link's own name would replace the link with a plain file and cut
    // it off from the kept settings. That is why both the link and the content behind it are
    // checked.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    // The line that was there stays first, and the two lines for the window are added after it.
    EXPECT_EQ(read_file(kept), "mute = yes\nfullscreen = yes\nwindow_size = 640x480\n");
}

TEST(SettingsFile, AFileThatCannotBeReadOrWrittenIsOneWarning) {
    const TempDir dir;
    // A folder where the file should be: it can be neither read nor replaced.
    const std::filesystem::path folder = dir.path() / "quinzelot.conf";
    std::filesystem::create_directory(folder);
    const SettingsRead read = load_settings(folder);
    // Ends the test here if there is no warning, since the next line reads the first one.
    ASSERT_EQ(read.warnings.size(), 1U);
    // Looks only for the start of the message with the path, as the reason that the system gives
    // may differ from one platform to another.
    EXPECT_NE(describe(read.warnings[0]).find("cannot read the settings " + folder.string()),
              std::string::npos);
    // A failed read still gives usable options, so the program can start with the defaults.
    EXPECT_EQ(summary(read.options), kDefaults);
    const std::optional<Diagnostic> failed =
        remember_window_state(folder, WindowState{Size{640, 480}, false});
    // Checked before failed is dereferenced below; an empty optional would mean that the write was
    // reported as done.
    ASSERT_TRUE(failed.has_value());
    EXPECT_NE(describe(*failed).find("cannot write the settings " + folder.string()),
              std::string::npos);
}

}  // namespace
}  // namespace quinzelot
