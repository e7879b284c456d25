/*
 * Encodes a small picture to PNG bytes, writes them to a temporary file and decodes that file
 * again, so the encoder, the file writer and the test reader must agree. Failures come back as
 * values, not exceptions: a text in PngBytes::error, or the reason returned by write_whole_file.
 */
#include "platform/png/png_writer.h"

#include <gtest/gtest.h>

#include "platform/host/whole_file.h"
#include "support/png_reader.h"
#include "support/temp_dir.h"

namespace quinzelot {
namespace {

// Each row starts one palette entry later than the row above, so pixel (15, 1) wraps to
// kPalette[0] and mixed-up rows would be noticed.
FrameImage every_palette_colour() {
    FrameImage image{16, 3, {}};
    for (int y = 0; y < image.height; ++y) {
        for (std::size_t x = 0; x < 16; ++x) {
            image.pixels.push_back(kPalette[(x + static_cast<std::size_t>(y)) % 16]);
        }
    }
    return image;
}

TEST(HeadlessPng, PixelsSurviveTheRoundTripAndTheBytesAreAlwaysTheSame) {
    testing::TempDir dir;
    const FrameImage image = every_palette_colour();
    const PngBytes first = encode_png(image);
    ASSERT_EQ(first.error, "");
    EXPECT_EQ(encode_png(image).bytes, first.bytes);
    const std::string bytes(first.bytes.begin(), first.bytes.end());
    // A PNG signature begins with the byte 0x89, so the letters start at index 1.
    EXPECT_EQ(bytes.substr(1, 3), "PNG");
    // A tIME chunk would carry a modification time, and equal pictures could then differ in their
    // bytes.
    EXPECT_EQ(bytes.find("tIME"), std::string::npos);
    ASSERT_EQ(write_whole_file(dir.file("p.png"), bytes), std::nullopt);

    FrameImage decoded;
    ASSERT_TRUE(testing::read_png(dir.file("p.png"), decoded));
    ASSERT_EQ(decoded.width, 16);
    ASSERT_EQ(decoded.height, 3);
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        EXPECT_EQ(decoded.pixels[i].r, image.pixels[i].r) << i;
        EXPECT_EQ(decoded.pixels[i].g, image.pixels[i].g) << i;
        EXPECT_EQ(decoded.pixels[i].b, image.pixels[i].b) << i;
    }
}

TEST(HeadlessPng, APictureWithoutItsPixelsIsAnErrorNotACrash) {
    // A picture of 320 by 200 needs 64000 pixels, and this one holds none.
    FrameImage image{320, 200, {}};
    const PngBytes png = encode_png(image);
    EXPECT_TRUE(png.bytes.empty());
    EXPECT_EQ(png.error, "the picture has no pixels or the wrong number of them");
}

TEST(HeadlessPng, AFileThatCannotBeWrittenGivesTheReason) {
    EXPECT_EQ(write_whole_file("/proc/no-such-dir/x.png", "x"), "No such file or directory");
}

}  // namespace
}  // namespace quinzelot
