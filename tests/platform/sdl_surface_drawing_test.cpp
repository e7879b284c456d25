#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/sdl/picture_scaler.h"
#include "platform/sdl/surface_drawing.h"

namespace quinzelot {
namespace {

// A black surface with a little slack at the end of each row, as a real one may have.
struct TestSurface {
    TestSurface(int width, int height)
        : w(width), h(height), pitch(width + 3), pixels(static_cast<std::size_t>(pitch * height)) {}
    SurfacePixels view() { return {pixels.data(), pitch, PixelLayout{}}; }
    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * pitch + x)]; }

    int w;
    int h;
    int pitch;
    std::vector<std::uint32_t> pixels;
};

std::uint32_t packed(const Rgb& rgb) {
    return (std::uint32_t{rgb.r} << 16) | (std::uint32_t{rgb.g} << 8) | std::uint32_t{rgb.b};
}

// An image whose every pixel differs from its neighbours, so that a pixel taken from the wrong
// row or column shows.
FrameImage numbered_image(int width, int height) {
    FrameImage image{width, height, {}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.pixels.push_back({static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
                                    static_cast<std::uint8_t>(x * 7 + y)});
        }
    }
    return image;
}

const Rect kPictures[] = {{0, 0, 320, 200},
                          {40, 30, 960, 720},
                          {3, 11, 1003, 777},
                          {0, 60, 640, 400},
                          {160, 0, 1600, 1080}};

TEST(SurfaceDrawing, NearestEverySurfacePixelShowsTheImagePixelUnderItAndTheBarsStayBlack) {
    const FrameImage image = numbered_image(320, 200);
    for (const Rect& picture : kPictures) {
        TestSurface surface(picture.x * 2 + picture.width, picture.y * 2 + picture.height);
        PictureScaler scaler(Scaler::nearest);
        EXPECT_EQ(scaler.draw_rows(surface.view(), image, picture, {0, 200}), picture);
        for (int y = 0; y < surface.h; y += 7) {
            for (int x = 0; x < surface.w; x += 5) {
                const bool inside = x >= picture.x && x < picture.x + picture.width &&
                                    y >= picture.y && y < picture.y + picture.height;
                const std::size_t under =
                    inside ? static_cast<std::size_t>((y - picture.y) * 200 / picture.height * 320 +
                                                      (x - picture.x) * 320 / picture.width)
                           : 0;
                ASSERT_EQ(surface.at(x, y), inside ? packed(image.pixels[under]) : 0u)
                    << picture.width << "x" << picture.height << " at " << x << "," << y;
            }
        }
    }
}

// 5 image pixels across 18 screen pixels (3.6 to one, the default window's scale): blocks of
// whole pixels, and where a boundary falls inside a screen pixel, the share of the pixel after
// it in 256ths (2/5 of a pixel is 102, 4/5 is 205, 1/5 is 51, 3/5 is 154).
TEST(PictureScaler, SharpTapsAreWholeBlocksWithABlendedSeam) {
    const std::vector<ScalerTap> expected{
        {0, 0}, {0, 0},  {0, 0}, {0, 102}, {1, 0}, {1, 0},   {1, 0}, {1, 205}, {2, 0},
        {2, 0}, {2, 51}, {3, 0}, {3, 0},   {3, 0}, {3, 154}, {4, 0}, {4, 0},   {4, 0},
    };
    EXPECT_EQ(scaler_taps(5, 18, Scaler::sharp), expected);
    // At a whole scale no boundary falls inside a screen pixel: the same as nearest.
    EXPECT_EQ(scaler_taps(200, 600, Scaler::sharp), scaler_taps(200, 600, Scaler::nearest));
    for (const ScalerTap& tap : scaler_taps(200, 600, Scaler::sharp)) {
        ASSERT_EQ(tap.next_weight, 0);
    }
    // Smaller than the image, the sharp scaler takes the nearest pixel.
    EXPECT_EQ(scaler_taps(320, 100, Scaler::sharp), scaler_taps(320, 100, Scaler::nearest));
    const std::vector<ScalerTap> nearest{{0, 0}, {0, 0}, {0, 0}, {1, 0}, {1, 0}};
    EXPECT_EQ(scaler_taps(2, 5, Scaler::nearest), nearest);
}

// A 2 x 2 checker of black and white drawn 5 x 5: each image pixel a block of 2 x 2, and the
// middle row and column half of each.
TEST(PictureScaler, SharpBlendsTheSeamRowAndColumnAsWorkedByHand) {
    const Rgb black{0, 0, 0};
    const Rgb white{255, 255, 255};
    const FrameImage checker{2, 2, {black, white, white, black}};
    TestSurface surface(7, 6);
    PictureScaler scaler(Scaler::sharp);
    const Rect picture{1, 1, 5, 5};
    EXPECT_EQ(scaler.draw_rows(surface.view(), checker, picture, {0, 2}), picture);
    const std::uint8_t expected[5][5] = {
        {0, 0, 128, 255, 255}, {0, 0, 128, 255, 255}, {128, 128, 128, 128, 128},
        {255, 255, 128, 0, 0}, {255, 255, 128, 0, 0},
    };
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 7; ++x) {
            const bool inside = x >= 1 && x < 6 && y >= 1 && y < 6;
            const std::uint8_t grey = inside ? expected[y - 1][x - 1] : 0;
            EXPECT_EQ(surface.at(x, y), packed(Rgb{grey, grey, grey})) << x << "," << y;
        }
    }
    // Each component blends on its own: the middle is a quarter of each corner, rounded.
    const FrameImage colours{2, 2, {{0, 0, 0}, {255, 0, 100}, {0, 255, 200}, {255, 255, 0}}};
    scaler.draw_rows(surface.view(), colours, picture, {0, 2});
    EXPECT_EQ(surface.at(3, 1), packed(Rgb{128, 0, 50}));
    EXPECT_EQ(surface.at(3, 3), packed(Rgb{128, 128, 75}));
    EXPECT_EQ(surface.at(1, 3), packed(Rgb{0, 128, 100}));
}

TEST(SurfaceDrawing, RedrawingTheChangedRowsGivesWhatAWholeDrawingGives) {
    const FrameImage before = numbered_image(320, 200);
    FrameImage after = before;
    const int changed[] = {0, 1, 97, 198, 199};
    for (const int y : changed) {
        for (int x = 0; x < 320; x += 3) {
            after.pixels[static_cast<std::size_t>(y * 320 + x)] = {255, 255, 255};
        }
    }
    for (const Scaler kind : {Scaler::nearest, Scaler::sharp}) {
        for (const Rect& picture : kPictures) {
            TestSurface partly(picture.x + picture.width, picture.y + picture.height);
            TestSurface wholly(picture.x + picture.width, picture.y + picture.height);
            PictureScaler scaler(kind);
            scaler.draw_rows(partly.view(), before, picture, {0, 200});
            // Row by row, as frames that each change one row would draw them.
            for (const int y : changed) {
                scaler.draw_rows(partly.view(), after, picture, {y, y + 1});
            }
            scaler.draw_rows(wholly.view(), after, picture, {0, 200});
            EXPECT_EQ(partly.pixels, wholly.pixels)
                << picture.width << "x" << picture.height
                << (kind == Scaler::sharp ? " sharp" : " nearest");
        }
    }
}

TEST(SurfaceDrawing, TheChangedRowsAreTheBandFromTheFirstToTheLast) {
    const FrameImage image = numbered_image(640, 200);
    EXPECT_EQ(changed_rows(image, image.pixels), std::nullopt);
    FrameImage gun = image;
    gun.pixels[198 * 640 + 5].r ^= 1;
    gun.pixels[199 * 640 + 639].b ^= 1;
    EXPECT_EQ(changed_rows(gun, image.pixels), (RowBand{198, 200}));
    FrameImage top = image;
    top.pixels[0].g ^= 1;
    top.pixels[50 * 640].g ^= 1;
    EXPECT_EQ(changed_rows(top, image.pixels), (RowBand{0, 51}));
}

}  // namespace
}  // namespace quinzelot
