#pragma once

#include <charconv>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace quinzelot {

// The values of options and settings as the command line and the settings file read them.

// `text` as a whole number from `least` to `most`, all of it digits (an optional '-' first);
// nullopt for anything else.
inline std::optional<int> whole_number(std::string_view text, int least, int most) {
    int number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size() || number < least ||
        number > most) {
        return std::nullopt;
    }
    return number;
}

// Sets `chosen` to the value named `value` among `choices`; where it names none, what is wrong
// ("expected sharp or nearest").
template <typename T>
std::optional<std::string> choose(std::string_view value,
                                  std::initializer_list<std::pair<std::string_view, T>> choices,
                                  T& chosen) {
    std::string names;
    for (const auto& [name, choice] : choices) {
        if (name == value) {
            chosen = choice;
            return std::nullopt;
        }
        names += names.empty() ? std::string(name) : " or " + std::string(name);
    }
    return "expected " + names;
}

}  // namespace quinzelot
