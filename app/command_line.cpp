#include "app/command_line.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <set>

#include "platform/headless/script.h"

namespace quinzelot {
namespace {

using Apply = std::string (*)(CommandLine&, std::string_view value);

// One option of the command line. `value_name` is empty for an option without a value; `apply`
// returns an error message, or an empty string.
struct OptionRule {
    std::string_view name;
    std::string_view value_name;
    std::string_view help;
    bool headless_only;
    Apply apply;
};

constexpr std::array kOptions{
    OptionRule{"--headless", "SCRIPT", "run without a window, driven by the script SCRIPT", false,
               [](CommandLine& line, std::string_view value) {
                   line.mode = RunMode::headless;
                   line.headless.script_path = std::string(value);
                   return std::string();
               }},
    OptionRule{"--trace", "FILE", "write every loudspeaker event to FILE", true,
               [](CommandLine& line, std::string_view value) {
                   line.headless.trace_path = std::string(value);
                   return std::string();
               }},
    OptionRule{"--wav", "FILE", "write what the loudspeaker plays to FILE as WAV", true,
               [](CommandLine& line, std::string_view value) {
                   line.headless.wav_path = std::string(value);
                   return std::string();
               }},
    OptionRule{"--speaker", "raw|small",
               "the WAV's loudspeaker: a small PC speaker (default) or the bare square wave", true,
               [](CommandLine& line, std::string_view value) {
                   if (value == "raw") {
                       line.headless.speaker_model = SpeakerModel::raw;
                   } else if (value == "small") {
                       line.headless.speaker_model = SpeakerModel::small_speaker;
                   } else {
                       return "--speaker " + std::string(value) + ": expected raw or small";
                   }
                   return std::string();
               }},
    OptionRule{"--mute", "", "play in the window without sound", false,
               [](CommandLine& line, std::string_view) {
                   line.window.mute = true;
                   return std::string();
               }},
    OptionRule{"--fullscreen", "", "play fullscreen (Alt+Enter switches)", false,
               [](CommandLine& line, std::string_view) {
                   line.window.fullscreen = true;
                   return std::string();
               }},
    OptionRule{"--scale", "N", "a window N times 320 x 240 (1 to 16; default: fit the desktop)",
               false,
               [](CommandLine& line, std::string_view value) {
                   int scale = 0;
                   const auto [end, error] =
                       std::from_chars(value.data(), value.data() + value.size(), scale);
                   if (error != std::errc() || end != value.data() + value.size() || scale < 1 ||
                       scale > 16) {
                       return "--scale " + std::string(value) + ": expected a whole number 1 to 16";
                   }
                   line.window.scale = scale;
                   return std::string();
               }},
    OptionRule{"--integer-scale", "", "scale the picture by whole multiples only", false,
               [](CommandLine& line, std::string_view) {
                   line.window.integer_scale = true;
                   return std::string();
               }},
    OptionRule{"--clock", "HH:MM:SS.cc", "time of day at start (default 12:00:00.00)", true,
               [](CommandLine& line, std::string_view value) {
                   const std::optional<std::uint32_t> time = parse_time_of_day(value);
                   if (!time) {
                       return "--clock " + std::string(value) +
                              ": expected a time of day HH:MM:SS.cc from 00:00:00.00 to "
                              "23:59:59.99";
                   }
                   line.headless.start_time_of_day_hundredths = *time;
                   return std::string();
               }},
    OptionRule{"--record", "FILE", "write the input as a script that --headless replays exactly",
               false,
               [](CommandLine& line, std::string_view value) {
                   line.record_path = std::string(value);
                   return std::string();
               }},
    OptionRule{"--help", "", "print this help and exit", false,
               [](CommandLine& line, std::string_view) {
                   line.mode = RunMode::help;
                   return std::string();
               }},
    OptionRule{"--version", "", "print the version and exit", false,
               [](CommandLine& line, std::string_view) {
                   if (line.mode != RunMode::help) {
                       line.mode = RunMode::version;
                   }
                   return std::string();
               }},
};

const OptionRule* find_option(std::string_view name) {
    const auto found = std::find_if(kOptions.begin(), kOptions.end(),
                                    [&](const OptionRule& rule) { return rule.name == name; });
    return found == kOptions.end() ? nullptr : &*found;
}

}  // namespace

ParsedCommandLine parse_command_line(std::span<const std::string_view> arguments) {
    ParsedCommandLine parsed;
    std::set<std::string_view> given;
    const OptionRule* headless_only = nullptr;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        const OptionRule* rule = find_option(argument);
        if (rule == nullptr) {
            parsed.error = argument.starts_with("-")
                               ? "unknown option " + std::string(argument) + " (see --help)"
                               : "unexpected argument " + std::string(argument) + " (see --help)";
            return parsed;
        }
        if (!given.insert(rule->name).second) {
            parsed.error = std::string(rule->name) + " is given twice";
            return parsed;
        }
        std::string_view value;
        if (!rule->value_name.empty()) {
            if (i + 1 == arguments.size()) {
                parsed.error =
                    std::string(rule->name) + " needs a value " + std::string(rule->value_name);
                return parsed;
            }
            value = arguments[++i];
        }
        if (std::string error = rule->apply(parsed.command_line, value); !error.empty()) {
            parsed.error = std::move(error);
            return parsed;
        }
        if (rule->headless_only && headless_only == nullptr) {
            headless_only = rule;
        }
    }
    const RunMode mode = parsed.command_line.mode;
    if (headless_only != nullptr && mode != RunMode::headless && mode != RunMode::help &&
        mode != RunMode::version) {
        parsed.error = std::string(headless_only->name) + " needs --headless SCRIPT";
    }
    return parsed;
}

std::string usage_text() {
    std::string text =
        "Usage: quinzelot [OPTION]...\n"
        "Without options the game opens in a window.\n\n"
        "  quinzelot --headless SCRIPT [--trace FILE] [--wav FILE] [--speaker raw|small]\n"
        "            [--clock HH:MM:SS.cc]\n\n";
    for (const OptionRule& rule : kOptions) {
        std::string left = "  " + std::string(rule.name);
        if (!rule.value_name.empty()) {
            left += " " + std::string(rule.value_name);
        }
        left.resize(std::max<std::size_t>(left.size() + 2, 26), ' ');
        text += left + std::string(rule.help) + "\n";
    }
    return text;
}

}  // namespace quinzelot
