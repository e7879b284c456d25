/*
 * Turns the argument list into a CommandLine and writes the help text, both from one table,
 * kOptions. parse_command_line walks the arguments once: read_option finds an argument's row and
 * cuts out its value, the long name goes into the given set, and the row's apply function checks
 * the value and stores it. The mode is settled only after the last argument, so
 * option_without_effect compares the given set with it at the end. The first problem met ends the
 * parse and is returned as a Diagnostic; nothing here prints or exits.
 */
#include "app/command_line.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <set>

#include "app/option_values.h"
#include "platform/headless/script.h"

namespace quinzelot {
namespace {

// Where an option has an effect, and the group --help lists it in.
enum class Scope {
    window,       // only in the window: refused with --headless
    headless,     // only headless: refused without --headless
    both,         // in the window and headless
    information,  // prints something and exits
};

// What an option does with its value: nothing to say, or what is wrong with the value.
using Problem = std::optional<std::string>;
using Apply = Problem (*)(CommandLine&, std::string_view value);

// One option of the command line; adding an option is adding a row to kOptions.
struct OptionRule {
    // The long name is also the option's key: it is what goes into CommandLine::given and what
    // needs is compared with. It views a string literal, so the set stays valid after the parse.
    std::string_view name;
    std::string_view short_name;  // "-h", or empty
    std::string_view value_name;  // empty for an option without a value
    Scope scope;
    // Another option without which this one has no effect, or empty.
    std::string_view needs;
    std::string_view help;
    // Gets an empty view where the option takes no value, and also for an empty one such as --wav=
    // gives. The rows use lambdas without captures, which convert to plain function pointers and
    // so let the table be constexpr.
    Apply apply;
};

// The order of the rows shows in two places: usage_text lists a group's options in it, and
// option_without_effect reports the first misfit in it, not in the order typed. The array takes
// its length from the rows.
constexpr std::array kOptions{
    OptionRule{"--fullscreen", "", "", Scope::window, "", "play fullscreen (Alt+Enter switches)",
               [](CommandLine& line, std::string_view) -> Problem {
                   line.window.fullscreen = true;
                   return std::nullopt;
               }},
    OptionRule{"--scale", "", "N", Scope::window, "",
               "a window N times 320 x 240 (1 to 16; default: fit the desktop)",
               [](CommandLine& line, std::string_view value) -> Problem {
                   // The limits stand three times, in this call, in the message and in the help
                   // text, and have to change together.
                   const std::optional<int> scale = whole_number(value, 1, 16);
                   if (!scale) {
                       return "expected a whole number 1 to 16";
                   }
                   line.window.scale = *scale;
                   return std::nullopt;
               }},
    OptionRule{"--integer-scale", "", "", Scope::window, "",
               "scale the picture by whole multiples only",
               [](CommandLine& line, std::string_view) -> Problem {
                   line.window.integer_scale = true;
                   return std::nullopt;
               }},
    OptionRule{"--scaler", "", "sharp|nearest", Scope::window, "",
               "sharp: whole screen pixels a game pixel, blended at the seams (default);"
               " nearest: the screen pixel under each",
               [](CommandLine& line, std::string_view value) -> Problem {
                   // choose is handed the field to set, and what it returns is passed on as the
                   // row's Problem. The value name above repeats these words for --help, so a new
                   // choice belongs in both.
                   return choose(value, {{"sharp", Scaler::sharp}, {"nearest", Scaler::nearest}},
                                 line.window.scaler);
               }},
    OptionRule{"--mute", "", "", Scope::window, "",
               "start with the sound off (Ctrl+F7 or Scroll Lock switches)",
               [](CommandLine& line, std::string_view) -> Problem {
                   line.window.mute = true;
                   return std::nullopt;
               }},
    OptionRule{"--screenshot-dir", "", "DIR", Scope::window, "",
               "write screenshots into DIR (default: the pictures folder)",
               [](CommandLine& line, std::string_view value) -> Problem {
                   std::error_code error;
                   // The overload with an error_code does not throw: a path that cannot be
                   // examined gives false and is refused like a missing one. So is a path that
                   // names a plain file.
                   if (!std::filesystem::is_directory(value, error)) {
                       return "no such folder";
                   }
                   line.window.screenshot_folder = std::string(value);
                   return std::nullopt;
               }},
    OptionRule{"--config", "", "FILE", Scope::window, "",
               "read the window's settings from FILE (default: ~/.config/quinzelot/quinzelot.conf)",
               [](CommandLine& line, std::string_view value) -> Problem {
                   // Only the path is kept here; window_setup reads the file once the whole
                   // command line has been accepted.
                   line.config_path = std::string(value);
                   return std::nullopt;
               }},
    OptionRule{"--print-config", "", "", Scope::window, "",
               "print the window's settings, the command line's over the file's, and exit",
               [](CommandLine& line, std::string_view) -> Problem {
                   // The mode stays as it is, so this option is matched against it like the other
                   // window options, and run prints only after the file and the command line have
                   // been merged.
                   line.print_config = true;
                   return std::nullopt;
               }},
    OptionRule{"--headless", "", "SCRIPT", Scope::headless, "",
               "run without a window, driven by the script SCRIPT",
               [](CommandLine& line, std::string_view value) -> Problem {
                   // The mode may change after window options have already been stored. For --mute
                   // --headless FILE, mute is set first and the pair is refused only after the
                   // loop.
                   line.mode = RunMode::headless;
                   line.headless.script_path = std::string(value);
                   return std::nullopt;
               }},
    OptionRule{"--trace", "", "FILE", Scope::headless, "", "write every loudspeaker event to FILE",
               [](CommandLine& line, std::string_view value) -> Problem {
                   // Like --wav, --video and --record, this stores the path without looking at it;
                   // run collects these paths and has check_run_files go over them before the game
                   // starts.
                   line.headless.trace_path = std::string(value);
                   return std::nullopt;
               }},
    OptionRule{"--wav", "", "FILE", Scope::headless, "",
               "write what the loudspeaker plays to FILE as WAV",
               [](CommandLine& line, std::string_view value) -> Problem {
                   line.headless.wav_path = std::string(value);
                   return std::nullopt;
               }},
    OptionRule{"--video", "", "FILE", Scope::headless, "",
               "write the frames and the sound as a video: .webm, .mp4, .mkv (lossless), .gif "
               "or .apng",
               [](CommandLine& line, std::string_view value) -> Problem {
                   line.headless.video_path = std::string(value);
                   return std::nullopt;
               }},
    OptionRule{"--video-scale", "", "N", Scope::headless, "--video",
               "the video's pixels N times the game's (1 to 8; default 1)",
               [](CommandLine& line, std::string_view value) -> Problem {
                   const std::optional<int> scale = whole_number(value, 1, 8);
                   if (!scale) {
                       return "expected a whole number 1 to 8";
                   }
                   line.headless.video_scale = *scale;
                   return std::nullopt;
               }},
    OptionRule{"--speaker", "", "raw|small", Scope::headless, "--wav",
               "how the WAV sounds: a small PC speaker (default) or the bare square wave",
               [](CommandLine& line, std::string_view value) -> Problem {
                   return choose(
                       value, {{"raw", SpeakerModel::raw}, {"small", SpeakerModel::small_speaker}},
                       line.headless.speaker_model);
               }},
    OptionRule{"--clock", "", "HH:MM:SS.cc", Scope::headless, "",
               "time of day at start (default 12:00:00.00)",
               [](CommandLine& line, std::string_view value) -> Problem {
                   // The test below is on the optional, not on the number in it, so a time whose
                   // number is zero is not taken for a failure.
                   const std::optional<std::uint32_t> time = parse_time_of_day(value);
                   if (!time) {
                       return "expected a time of day HH:MM:SS.cc from 00:00:00.00 to 23:59:59.99";
                   }
                   line.headless.start_time_of_day_hundredths = *time;
                   return std::nullopt;
               }},
    OptionRule{"--record", "", "FILE", Scope::both, "",
               "write the input as a script that --headless replays exactly",
               [](CommandLine& line, std::string_view value) -> Problem {
                   line.record_path = std::string(value);
                   return std::nullopt;
               }},
    OptionRule{"--help", "-h", "", Scope::information, "", "print this help and exit",
               [](CommandLine& line, std::string_view) -> Problem {
                   line.mode = RunMode::help;
                   return std::nullopt;
               }},
    OptionRule{"--version", "", "", Scope::information, "", "print the version and exit",
               [](CommandLine& line, std::string_view) -> Problem {
                   // Keeps a help mode already set, so --help --version prints the help. In the
                   // order --version --help, the row above overwrites the version mode with the
                   // same result.
                   if (line.mode != RunMode::help) {
                       line.mode = RunMode::version;
                   }
                   return std::nullopt;
               }},
};

const OptionRule* find_option(std::string_view name) {
    const auto found = std::find_if(kOptions.begin(), kOptions.end(), [&](const OptionRule& rule) {
        // Names are compared whole, so an abbreviation such as --full finds nothing. Without the
        // test for an empty short name, an empty argument would equal the first row that has none
        // and be taken for --fullscreen.
        return rule.name == name || (!rule.short_name.empty() && rule.short_name == name);
    });
    return found == kOptions.end() ? nullptr : &*found;
}

// "--name VALUE_NAME", as --help and the diagnostics write an option.
std::string with_value_name(const OptionRule& rule) {
    std::string text(rule.name);
    if (!rule.value_name.empty()) {
        text += " " + std::string(rule.value_name);
    }
    return text;
}

// For problems whose text already names the option or argument, so the place stays empty.
// parse_command_line fills in the place itself when a value is bad.
Diagnostic problem(std::string text) {
    return Diagnostic{.where = "", .problem = std::move(text)};
}

// An option of the command line as given: its rule, and its value from `--name=VALUE` or from
// the next argument.
struct GivenOption {
    // Not null in what read_option returns, since an unknown name ends in a diagnostic;
    // parse_command_line relies on this and dereferences it untested.
    const OptionRule* rule = nullptr;
    // A view into the caller's argument text, not a copy; rows that keep a value turn it into a
    // string.
    std::string_view value;
};

// Reads the option at `arguments[i]`, moving `i` past its value.
Checked<GivenOption> read_option(std::span<const std::string_view> arguments, std::size_t& i) {
    const std::string_view argument = arguments[i];
    // Only an argument starting with two dashes is split, at its first '=': --wav=a=b.wav has the
    // value a=b.wav, while -h=1 is looked up whole and not found. Without a split, equals is npos
    // and the substr below takes the whole argument.
    const std::size_t equals = argument.starts_with("--") ? argument.find('=') : argument.npos;
    const std::string_view name = argument.substr(0, equals);
    const OptionRule* rule = find_option(name);
    if (rule == nullptr) {
        // The text after '=' is left out for an option: --foo=3 is reported as unknown option
        // --foo. A word without a dash ends up here when no option before it took it as its value.
        return problem(argument.starts_with("-")
                           ? "unknown option " + std::string(name) + " (see --help)"
                           : "unexpected argument " + std::string(argument) + " (see --help)");
    }
    if (rule->value_name.empty()) {
        // Tests for the '=' and not for a value, so --mute= is refused just as --mute=1 is. In
        // --mute 1, the 1 is read next as an argument of its own and is unexpected.
        if (equals != argument.npos) {
            return problem(std::string(rule->name) + " takes no value");
        }
        return GivenOption{.rule = rule, .value = {}};
    }
    if (equals != argument.npos) {
        return GivenOption{.rule = rule, .value = argument.substr(equals + 1)};
    }
    if (i + 1 == arguments.size()) {
        return problem(std::string(rule->name) + " needs a value " + std::string(rule->value_name));
    }
    // Leaves i on the value, and the caller's loop then steps past it: with --scale 3 --mute, i
    // goes from 0 to 1 here and to 2 in the loop. The next argument is taken whatever it looks
    // like, so --wav --mute makes --mute the file name.
    return GivenOption{.rule = rule, .value = arguments[++i]};
}

// The first option given that has no effect in the mode chosen, as a diagnostic.
std::optional<Diagnostic> option_without_effect(const std::set<std::string_view>& given,
                                                RunMode mode) {
    for (const OptionRule& rule : kOptions) {
        if (!given.contains(rule.name)) {
            continue;
        }
        // Scope::both matches neither this test nor the next, so --record passes in either mode.
        if (rule.scope == Scope::window && mode == RunMode::headless) {
            return problem(std::string(rule.name) + " has no effect with --headless");
        }
        // Tested before needs, so the broader lack is named first: --speaker raw alone is told it
        // needs --headless SCRIPT, and once that is given, that it needs --wav FILE.
        if (rule.scope == Scope::headless && mode != RunMode::headless) {
            return problem(std::string(rule.name) + " needs " +
                           with_value_name(*find_option("--headless")));
        }
        // The name in needs must be the long name of a row in kOptions, because the result of
        // find_option is dereferenced without a test.
        if (!rule.needs.empty() && !given.contains(rule.needs)) {
            return problem(std::string(rule.name) + " needs " +
                           with_value_name(*find_option(rule.needs)));
        }
    }
    return std::nullopt;
}

}  // namespace

Checked<CommandLine> parse_command_line(std::span<const std::string_view> arguments) {
    CommandLine command_line;
    // A reference to the result's own set, so the names collected here go out with the
    // CommandLine.
    std::set<std::string_view>& given = command_line.given;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const Checked<GivenOption> option = read_option(arguments, i);
        if (!option.ok()) {
            return option.diagnostic();
        }
        const OptionRule& rule = *option.value().rule;
        // Recorded before apply runs, so a repeated option is refused before its second value can
        // replace the first. The long name is the key, which makes -h --help count as the same
        // option given twice.
        if (!given.insert(rule.name).second) {
            return problem(std::string(rule.name) + " is given twice");
        }
        if (const Problem wrong = rule.apply(command_line, option.value().value)) {
            // An empty value adds nothing to the place, not even a space. For --scale 17 the place
            // is "--scale 17" and the problem "expected a whole number 1 to 16".
            const std::string_view value = option.value().value;
            return Diagnostic{
                .where = std::string(rule.name) + (value.empty() ? "" : " " + std::string(value)),
                .problem = *wrong};
        }
    }
    // Skips the match against a mode, so --trace FILE --help prints the help though --headless is
    // absent. An unknown or repeated option has already ended the parse in the loop above.
    if (command_line.mode == RunMode::help || command_line.mode == RunMode::version) {
        return command_line;
    }
    if (std::optional<Diagnostic> without_effect =
            option_without_effect(given, command_line.mode)) {
        return *without_effect;
    }
    return command_line;
}

std::string usage_text() {
    struct Group {
        Scope scope;
        std::string_view title;
    };
    // The order of the sections in the help. A scope without an entry here would have its options
    // left out of the text, so a new Scope needs a group too.
    constexpr Group kGroups[] = {
        {Scope::window, "Playing in the window (the default):"},
        {Scope::headless, "Running a script without a window:"},
        {Scope::both, "In the window and headless:"},
        {Scope::information, "Information:"},
    };
    std::string text =
        "Usage: quinzelot [OPTION]...\n"
        "       quinzelot --headless SCRIPT [OPTION]...\n"
        "Without --headless the game opens in a window. An option's value follows it as the next\n"
        "argument or after '=' (--scale 3, --scale=3).\n";
    for (const Group& group : kGroups) {
        text += "\n" + std::string(group.title) + "\n";
        for (const OptionRule& rule : kOptions) {
            // Each group goes through the whole table, so rows need not stand together by scope to
            // be listed together.
            if (rule.scope != group.scope) {
                continue;
            }
            std::string left = "  ";
            if (!rule.short_name.empty()) {
                left += std::string(rule.short_name) + ", ";
            }
            left += with_value_name(rule);
            // Pads the left part to 26 characters, or by two spaces where it is too long for that.
            // "  --mute" has 8 and is filled to 26; "  --scaler sharp|nearest" has 24 and just
            // fits; one of 25 would become 27 and push its help text one column right.
            left.resize(std::max<std::size_t>(left.size() + 2, 26), ' ');
            text += left + std::string(rule.help);
            if (!rule.needs.empty()) {
                text += " (with " + std::string(rule.needs) + ")";
            }
            text += "\n";
        }
    }
    return text;
}

}  // namespace quinzelot
