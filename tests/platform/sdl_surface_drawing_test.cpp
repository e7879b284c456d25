#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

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

TEST(SurfaceDrawing, EverySurfacePixelShowsTheImagePixelUnderItAndTheBarsStayBlack) {
    const FrameImage image = numbered_image(320, 200);
    for (const Rect& picture : kPictures) {
        TestSurface surface(picture.x * 2 + picture.width, picture.y * 2 + picture.height);
        EXPECT_EQ(draw_rows(surface.view(), image, picture, {0, 200}), picture);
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

TEST(SurfaceDrawing, RedrawingTheChangedRowsGivesWhatAWholeDrawingGives) {
    const FrameImage before = numbered_image(320, 200);
    FrameImage after = before;
    const int changed[] = {0, 1, 97, 198, 199};
    for (const int y : changed) {
        for (int x = 0; x < 320; x += 3) {
            after.pixels[static_cast<std::size_t>(y * 320 + x)] = {255, 255, 255};
        }
    }
    for (const Rect& picture : kPictures) {
        TestSurface partly(picture.x + picture.width, picture.y + picture.height);
        TestSurface wholly(picture.x + picture.width, picture.y + picture.height);
        draw_rows(partly.view(), before, picture, {0, 200});
        // Row by row, as frames that each change one row would draw them.
        for (const int y : changed) {
            draw_rows(partly.view(), after, picture, {y, y + 1});
        }
        draw_rows(wholly.view(), after, picture, {0, 200});
        EXPECT_EQ(partly.pixels, wholly.pixels) << picture.width << "x" << picture.height;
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
