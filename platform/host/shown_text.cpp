/*
 * Makes text fit for a one-line message by cutting it to the byte limit first and escaping control
 * bytes second, so the limit counts input bytes and the result can be longer.
 */
#include "platform/host/shown_text.h"

#include <array>
#include <cstdio>

namespace quinzelot {
namespace {

bool continues_a_character(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

bool is_control(char byte) {
    const auto code = static_cast<unsigned char>(byte);
    return code < 0x20 || code == 0x7F;
}

}  // namespace

std::string shown_text(std::string_view text) {
    std::string_view kept = text;
    if (kept.size() > kLongestShownBytes) {
        std::size_t end = kLongestShownBytes;
        // kept[end] is the first byte to be dropped; while it is a continuation byte, cutting
        // there would split a UTF-8 character, so the cut moves back to where that character
        // starts.
        while (end > 0 && continues_a_character(kept[end])) {
            --end;
        }
        kept = kept.substr(0, end);
    }
    std::string shown;
    shown.reserve(kept.size() + 3);
    for (const char byte : kept) {
        if (is_control(byte)) {
            std::array<char, 5> escaped{};
            std::snprintf(escaped.data(), escaped.size(), "\\x%02X",
                          static_cast<unsigned char>(byte));
            shown += escaped.data();
        } else {
            shown.push_back(byte);
        }
    }
    if (kept.size() < text.size()) {
        shown += "...";
    }
    return shown;
}

std::string quoted_text(std::string_view text) {
    return "\"" + shown_text(text) + "\"";
}

}  // namespace quinzelot
