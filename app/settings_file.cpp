/*
 * Turns settings text into WindowOptions and back, driven by one table, kSettings, whose rows pair
 * a key with a reader and a writer. load_settings creates a missing file from the defaults or
 * passes an existing one to read_settings, which takes it line by line and gathers warnings
 * instead of stopping. with_command_line then lays the command line's choices over the result.
 * When the window's state is to be kept, remember_window_state reads the file again and replaces
 * just the state's lines, so the user's own lines and comments survive.
 */
#include "app/settings_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <system_error>

#include "app/option_values.h"
#include "platform/host/whole_file.h"

namespace quinzelot {

namespace {

// What a setting does with its value: nothing to say, or what is wrong with it.
using Problem = std::optional<std::string>;

// One key of the settings file; adding a setting is adding a row to kSettings.
struct SettingRule {
    std::string_view key;
    std::string_view comment;  // the lines above it in a written file, without "# "
    // Stores the parsed value in `options`, or returns what is wrong with it. `write` must give
    // text that `read` accepts, since a written file is read back on a later run.
    Problem (*read)(std::string_view value, WindowOptions& options);
    std::string (*write)(const WindowOptions& options);
};

Problem read_yes_no(std::string_view value, bool& setting) {
    return choose(value, {{"yes", true}, {"no", false}}, setting);
}

std::string yes_no(bool setting) {
    return setting ? "yes" : "no";
}

// These limits are repeated as digits in the messages and comments of kSettings, which must change
// with them.
constexpr int kLargestScale = 16;
constexpr int kLargestWindowSide = 16384;

// The order of the rows is the order of the settings in a written file. The lambdas capture
// nothing, which is what lets them convert to the plain function pointers of SettingRule.
constexpr std::array kSettings{
    SettingRule{"scale",
                "The window's size when it opens, in multiples of 320 x 240 (1 to 16), or fit:\n"
                "the largest that fits the desktop. window_size, once written, wins over it.",
                [](std::string_view value, WindowOptions& options) -> Problem {
                    // A scale of 0 stands for fit. The range below starts at 1, so the text "0" is
                    // refused and the word is the one way to ask for it.
                    if (value == "fit") {
                        options.scale = 0;
                        return std::nullopt;
                    }
                    const std::optional<int> scale = whole_number(value, 1, kLargestScale);
                    if (!scale) {
                        return "expected fit or a whole number 1 to 16";
                    }
                    options.scale = *scale;
                    return std::nullopt;
                },
                [](const WindowOptions& options) {
                    return options.scale == 0 ? std::string("fit") : std::to_string(options.scale);
                }},
    SettingRule{"integer_scale", "yes: scale the picture by whole multiples only.",
                [](std::string_view value, WindowOptions& options) {
                    return read_yes_no(value, options.integer_scale);
                },
                [](const WindowOptions& options) { return yes_no(options.integer_scale); }},
    SettingRule{"scaler",
                "sharp: each game pixel a block of whole pixels with a one-pixel blended seam;\n"
                "nearest: the nearest game pixel, rows and columns of unequal size.",
                [](std::string_view value, WindowOptions& options) {
                    return choose(value, {{"sharp", Scaler::sharp}, {"nearest", Scaler::nearest}},
                                  options.scaler);
                },
                [](const WindowOptions& options) {
                    return std::string(options.scaler == Scaler::sharp ? "sharp" : "nearest");
                }},
    SettingRule{"fullscreen", "yes: start fullscreen. Written when the window closes.",
                [](std::string_view value, WindowOptions& options) {
                    return read_yes_no(value, options.fullscreen);
                },
                [](const WindowOptions& options) { return yes_no(options.fullscreen); }},
    SettingRule{"mute", "yes: start with the sound off.",
                [](std::string_view value, WindowOptions& options) {
                    return read_yes_no(value, options.mute);
                },
                [](const WindowOptions& options) { return yes_no(options.mute); }},
    SettingRule{
        "screenshot_folder", "The folder for screenshots; empty for the pictures folder.",
        [](std::string_view value, WindowOptions& options) -> Problem {
            // An empty value is a valid choice here, not an error: it clears the folder, and the
            // writer gives an empty text back for it.
            if (value.empty()) {
                options.screenshot_folder.reset();
                return std::nullopt;
            }
            // With an error_code, a folder that cannot be looked up gives false instead of
            // throwing, and so ends as a warning on its line.
            std::error_code error;
            if (!std::filesystem::is_directory(value, error)) {
                return "no such folder " + std::string(value);
            }
            options.screenshot_folder = std::string(value);
            return std::nullopt;
        },
        [](const WindowOptions& options) { return options.screenshot_folder.value_or(""); }},
    SettingRule{"window_size",
                "The window's size in window points, WIDTHxHEIGHT, when it was last closed\n"
                "out of fullscreen; empty to open it by scale. Written when the window closes.",
                [](std::string_view value, WindowOptions& options) -> Problem {
                    if (value.empty()) {
                        options.window_size.reset();
                        return std::nullopt;
                    }
                    // "640x480" splits at index 3 into 640 and 480. "640x480x2" leaves "480x2" for
                    // the height, which whole_number refuses because it is not all digits.
                    const std::size_t by = value.find('x');
                    const std::optional<int> width =
                        whole_number(value.substr(0, by), 1, kLargestWindowSide);
                    // Without an 'x' the height must be refused explicitly: npos + 1 wraps to 0,
                    // so the substr would take the whole text again and "640" would pass as
                    // 640x640.
                    const std::optional<int> height =
                        by == value.npos
                            ? std::nullopt
                            : whole_number(value.substr(by + 1), 1, kLargestWindowSide);
                    if (!width || !height) {
                        return "expected WIDTHxHEIGHT, each a whole number 1 to 16384";
                    }
                    options.window_size = Size{*width, *height};
                    return std::nullopt;
                },
                [](const WindowOptions& options) {
                    return options.window_size ? std::to_string(options.window_size->width) + "x" +
                                                     std::to_string(options.window_size->height)
                                               : std::string();
                }},
};

// Gives nullptr for an unknown key. Keys match exactly, case included. The pointer leads into
// kSettings and so stays valid for the whole run.
const SettingRule* find_setting(std::string_view key) {
    const auto found = std::find_if(kSettings.begin(), kSettings.end(),
                                    [&](const SettingRule& rule) { return rule.key == key; });
    return found == kSettings.end() ? nullptr : &*found;
}

// Returns a view into `text`, not a copy. Taking '\r' as blank lets files with "\r\n" line ends be
// read as well.
std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == text.npos) {
        return {};
    }
    // Some character is known not to be blank by now, so the second search succeeds. For " a b "
    // the first is at 1 and the last at 3, which gives length 3.
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// A line of a settings file that sets something: its key and value, trimmed.
struct SettingLine {
    // Both are views into the text of the file and are valid only as long as it is.
    std::string_view key;
    std::string_view value;
};

// The key and value of `line`; nullopt for a blank line or a comment, and a diagnostic's
// problem for a line of neither kind.
std::optional<SettingLine> setting_line(std::string_view line, Problem& problem) {
    // Trimming comes first, so an indented '#' still starts a comment and a line of blanks counts
    // as empty.
    const std::string_view text = trimmed(line);
    if (text.empty() || text.starts_with('#')) {
        return std::nullopt;
    }
    // Only the first '=' divides the line, so a value may hold more of them: "screenshot_folder =
    // /a=b" gives "/a=b". `problem` is set on failure but not cleared on success, so callers pass
    // a fresh one.
    const std::size_t equals = text.find('=');
    if (equals == text.npos) {
        problem = "expected a line key = value";
        return std::nullopt;
    }
    return SettingLine{trimmed(text.substr(0, equals)), trimmed(text.substr(equals + 1))};
}

// The views leave out the '\n' but keep a '\r'. "a\n\nb\n" gives "a", "" and "b": blank lines are
// kept, so that an index plus 1 is the line number, while a final newline adds no extra line.
std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        text = end == text.npos ? std::string_view() : text.substr(end + 1);
    }
    return lines;
}

// An empty value gives "key =" with no blank at the end, which setting_line reads back as an empty
// value.
std::string setting_assignment(const SettingRule& rule, const WindowOptions& options) {
    const std::string value = rule.write(options);
    return std::string(rule.key) + (value.empty() ? " =" : " = " + value);
}

// The file at `path`, whole, or why it cannot be read.
Checked<std::string> file_text(const std::filesystem::path& path) {
    // Checked before opening, because on some systems a folder opens as a stream and fails only
    // when it is read.
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        return Diagnostic{.where = "", .problem = "it is a folder"};
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return Diagnostic{.where = "", .problem = std::strerror(errno)};
    }
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) {
        return Diagnostic{.where = "", .problem = std::strerror(errno)};
    }
    return text;
}

// Writes `text` as the settings at `path`, whole (a full disk never leaves half a settings
// file), making the folder it goes in where there is none.
std::optional<Diagnostic> write_settings(const std::filesystem::path& path,
                                         const std::string& text) {
    const auto failed = [&](std::string_view reason) {
        return Diagnostic{
            .where = "",
            .problem = "cannot write the settings " + path.string() + ": " + std::string(reason)};
    };
    // A bare file name has no parent to create.
    if (path.has_parent_path()) {
        std::error_code error;
        std::filesystem::create_directories(path.parent_path(), error);
        // The error is tested, not the returned bool, which is also false when the folder was
        // already there.
        if (error) {
            return failed(error.message());
        }
    }
    if (const std::optional<std::string> cause = write_whole_file(path.string(), text)) {
        return failed(*cause);
    }
    return std::nullopt;
}

}  // namespace

// Only builds the path; whether the file exists is left to load_settings.
std::optional<std::filesystem::path> default_settings_path(const EnvironmentLookup& environment) {
    const std::optional<std::filesystem::path> config = config_home(environment);
    if (!config) {
        return std::nullopt;
    }
    return *config / "quinzelot" / "quinzelot.conf";
}

SettingsRead read_settings(std::string_view text, const std::string& file_name) {
    SettingsRead read;
    // The keys met so far, as views of the keys in kSettings, which outlive the call.
    std::set<std::string_view> given;
    const std::vector<std::string_view> lines = lines_of(text);
    for (std::size_t index = 0; index < lines.size(); ++index) {
        // Made anew for each line, so that a warning carries the number of the current one,
        // counted from 1.
        const auto warn = [&](std::string problem) {
            read.warnings.push_back(Diagnostic{.where = file_name + ":" + std::to_string(index + 1),
                                               .problem = std::move(problem)});
        };
        // Three outcomes follow: a problem is warned of, no line and no problem means a blank or a
        // comment, and otherwise there is a key to look up.
        Problem problem;
        const std::optional<SettingLine> line = setting_line(lines[index], problem);
        if (problem) {
            warn(*problem);
            continue;
        }
        if (!line) {
            continue;
        }
        const SettingRule* rule = find_setting(line->key);
        if (rule == nullptr) {
            warn("unknown setting " + std::string(line->key));
            continue;
        }
        // insert reports false for a key that is already there. After "scale = 2", a line "scale =
        // 3" only adds a warning and 2 stays.
        if (!given.insert(rule->key).second) {
            warn(std::string(rule->key) + " is set twice; the first is kept");
            continue;
        }
        // The reader works on a copy, which replaces the options only on success, so a refused
        // value cannot leave them half changed.
        WindowOptions changed = read.options;
        if (const Problem bad = rule->read(line->value, changed)) {
            warn(std::string(rule->key) + ": " + *bad + "; the default is kept");
            continue;
        }
        read.options = changed;
    }
    return read;
}

// Writes every row of kSettings, defaults included, so that the user finds each key in the file
// with its comment. Reading the text back gives no unknown or repeated keys.
std::string settings_text(const WindowOptions& options) {
    std::string text =
        "# Quinzelot's settings for the window: key = value, one a line. The command line\n"
        "# wins over each of them; the headless runner never reads them.\n";
    for (const SettingRule& rule : kSettings) {
        text += "\n";
        // A comment may span several lines, and each needs its own "# " to be skipped by
        // setting_line.
        for (const std::string_view line : lines_of(rule.comment)) {
            text += "# " + std::string(line) + "\n";
        }
        text += setting_assignment(rule, options) + "\n";
    }
    return text;
}

// With fullscreen on and a size of 960x720, the text "scale = 2\nfullscreen = no\n" becomes "scale
// = 2\nfullscreen = yes\nwindow_size = 960x720\n". A last line without a newline gains one.
std::string with_window_state(std::string_view text, const WindowState& state) {
    // Only the two fields set here are ever written out; the other defaults never reach the file.
    WindowOptions remembered;
    remembered.fullscreen = state.fullscreen;
    remembered.window_size = state.windowed_size;
    // The settings still to be written. The keys must match rows of kSettings, or find_setting
    // would put a nullptr here. Without a windowed size, a window_size line already in the file
    // stays as it was.
    std::vector<const SettingRule*> to_write{find_setting("fullscreen")};
    if (state.windowed_size) {
        to_write.push_back(find_setting("window_size"));
    }
    std::string result;
    for (const std::string_view line : lines_of(text)) {
        Problem problem;
        const std::optional<SettingLine> setting = setting_line(line, problem);
        // A comment, a blank line or a malformed one has no setting and so matches nothing; it is
        // copied as it stands, and its problem is ignored.
        const auto written = std::find_if(
            to_write.begin(), to_write.end(),
            [&](const SettingRule* rule) { return setting && setting->key == rule->key; });
        if (written == to_write.end()) {
            result += std::string(line) + "\n";
            continue;
        }
        result += setting_assignment(**written, remembered) + "\n";
        // Erased after its use, since erasing invalidates `written`. A second line with the same
        // key is then copied unchanged, which fits read_settings, where the first one counts.
        to_write.erase(written);
    }
    // What is left had no line in the text.
    for (const SettingRule* rule : to_write) {
        result += setting_assignment(*rule, remembered) + "\n";
    }
    return result;
}

// `given` alone cannot tell an option left out from one set to its default, which is why the names
// decide.
WindowOptions with_command_line(const WindowOptions& file, const WindowOptions& given,
                                const std::set<std::string_view>& given_names) {
    WindowOptions options = file;
    const auto wins = [&](std::string_view name) { return given_names.contains(name); };
    if (wins("--scale")) {
        options.scale = given.scale;
        // A remembered window size wins over the scale, so it has to go for --scale to have an
        // effect.
        options.window_size.reset();
    }
    if (wins("--scaler")) {
        options.scaler = given.scaler;
    }
    // The flags only turn something on.
    options.integer_scale = options.integer_scale || wins("--integer-scale");
    // A yes in the file therefore stays on when the flag is absent.
    options.fullscreen = options.fullscreen || wins("--fullscreen");
    options.mute = options.mute || wins("--mute");
    if (wins("--screenshot-dir")) {
        options.screenshot_folder = given.screenshot_folder;
    }
    return options;
}

SettingsRead load_settings(const std::filesystem::path& path) {
    std::error_code error;
    // exists gives false without an error only when the file is truly missing. If the lookup
    // itself fails, nothing is written, and the reading below reports the cause.
    if (!std::filesystem::exists(path, error) && !error) {
        SettingsRead fresh;
        // A failed write is only a warning: the defaults in `fresh` are returned either way.
        if (std::optional<Diagnostic> failed = write_settings(path, settings_text(fresh.options))) {
            fresh.warnings.push_back(std::move(*failed));
        }
        return fresh;
    }
    const Checked<std::string> text = file_text(path);
    // The options in `unread` keep their defaults, so the caller has usable settings even here.
    if (!text.ok()) {
        SettingsRead unread;
        unread.warnings.push_back(
            Diagnostic{.where = "",
                       .problem = "cannot read the settings " + path.string() + ": " +
                                  text.diagnostic().problem + "; the defaults are used"});
        return unread;
    }
    return read_settings(text.value(), path.string());
}

// Reads the file afresh instead of using the settings loaded at the start, so edits made to it
// during the run are kept. Where there is no file yet, the new one holds just the state's lines.
std::optional<Diagnostic> remember_window_state(const std::filesystem::path& path,
                                                const WindowState& state) {
    const Checked<std::string> text = file_text(path);
    return write_settings(path, with_window_state(text.ok() ? text.value() : "", state));
}

}  // namespace quinzelot
