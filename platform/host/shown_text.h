#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quinzelot {

// The most bytes of someone's text that a message quotes.
inline constexpr std::size_t kLongestShownBytes = 80;

// `text` as a one-line message may show it: control bytes and DEL written \xNN (so that no NUL
// or escape sequence reaches a terminal), and a text longer than kLongestShownBytes cut short
// at a character's boundary, with "..." after it.
std::string shown_text(std::string_view text);

// shown_text in double quotes.
std::string quoted_text(std::string_view text);

}  // namespace quinzelot
