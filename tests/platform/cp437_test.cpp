/*
 * Checks the mapping between code page 437 and Unicode in both directions, the UTF-8 encoder
 * against its decoder, and the 8x8 font that is indexed by the same codes.
 */
#include "platform/host/cp437.h"

#include <gtest/gtest.h>

#include "platform/seam/font8x8.h"

namespace quinzelot {
namespace {

TEST(Cp437, GlyphCharactersOfTheControlAndUpperCodes) {
    EXPECT_EQ(cp437_glyph_to_unicode(0x00), U' ');
    EXPECT_EQ(cp437_glyph_to_unicode(0x01), U'☺');
    EXPECT_EQ(cp437_glyph_to_unicode(0x1F), U'▼');
    EXPECT_EQ(cp437_glyph_to_unicode(0x41), U'A');
    EXPECT_EQ(cp437_glyph_to_unicode(0x7F), U'⌂');
    EXPECT_EQ(cp437_glyph_to_unicode(0x81), U'ü');
    EXPECT_EQ(cp437_glyph_to_unicode(0xDB), U'█');
    EXPECT_EQ(cp437_glyph_to_unicode(0xFF), U' ');
}

TEST(Cp437, EveryGlyphCharacterMapsBackToItsCode) {
    // Codes 0 and 255 stay out of the loop: 0, for one, gives a plain space, and a space has to
    // map back to 32.
    for (int code = 1; code < 255; ++code) {
        EXPECT_EQ(unicode_to_cp437(cp437_glyph_to_unicode(static_cast<std::uint8_t>(code))), code);
    }
    EXPECT_EQ(unicode_to_cp437(U'ß'), 0xE1);
    EXPECT_EQ(unicode_to_cp437(U'€'), std::nullopt);
}

TEST(Cp437, Utf8RoundTripAndRejectsMalformedInput) {
    const std::u32string text = U"drücken ☺ █";
    std::string utf8;
    for (char32_t c : text) {
        append_utf8(utf8, c);
    }
    // The literal is split because a hex escape takes in every hex digit after it, so the "c"
    // would be read as part of \xBC.
    EXPECT_EQ(utf8,
              "dr\xC3\xBC"
              "cken \xE2\x98\xBA \xE2\x96\x88");
    EXPECT_EQ(decode_utf8(utf8), text);
    // In order: a lead byte with nothing after it, an overlong slash, a surrogate, a value just
    // above U+10FFFF, and a continuation byte with no lead.
    for (std::string_view bad : {"\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\x80"}) {
        EXPECT_EQ(decode_utf8(bad), std::nullopt) << bad;
    }
}

TEST(Font8x8, BlanksAreEmptyAndTheFullBlockIsFull) {
    const auto& font = font8x8();
    EXPECT_EQ(font[0x00], Glyph{});
    EXPECT_EQ(font[0x20], Glyph{});
    EXPECT_EQ(font[0xFF], Glyph{});
    EXPECT_EQ(font[0xDB], (Glyph{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST(Font8x8, EveryCharacterButTheBlanksHasAGlyphOfItsOwn) {
    // Alike glyphs would make the window show the wrong character and a text dump of the pixel
    // screen read back another code.
    const auto& font = font8x8();
    for (int a = 1; a < 255; ++a) {
        // Starting at a + 1 compares each pair once and no glyph with itself.
        for (int b = a + 1; b < 255; ++b) {
            if (a != 32 && b != 32) {
                EXPECT_NE(font[static_cast<std::size_t>(a)], font[static_cast<std::size_t>(b)])
                    << std::hex << a << " and " << b;
            }
        }
    }
}

}  // namespace
}  // namespace quinzelot
