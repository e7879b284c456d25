#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quinzelot {

// The Unicode character of the glyph that code page 437 shows for `code`: the graphic
// characters for 1..31 and 127; 0 and 255 are shown as a blank (U+0020).
char32_t cp437_glyph_to_unicode(std::uint8_t code);

// The code page 437 byte for a Unicode character, if it has one (control characters 1..31 and
// 127 map to their glyph characters' codes too).
std::optional<std::uint8_t> unicode_to_cp437(char32_t character);

// Decodes UTF-8; nullopt if `text` is not valid UTF-8.
std::optional<std::u32string> decode_utf8(std::string_view text);
// Encodes one character as UTF-8 and appends it to `out`.
void append_utf8(std::string& out, char32_t character);

}  // namespace quinzelot
