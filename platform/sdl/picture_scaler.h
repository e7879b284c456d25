#pragma once

#include <cstdint>
#include <vector>

#include "platform/host/frame_image.h"
#include "platform/sdl/picture_geometry.h"
#include "platform/sdl/surface_drawing.h"

namespace quinzelot {

// One column (or row) of the picture: the image pixel it shows, blended with `next_weight`
// 256ths of the image pixel after it.
struct ScalerTap {
    int source = 0;
    int next_weight = 0;
    friend bool operator==(const ScalerTap&, const ScalerTap&) = default;
};

// The image pixel under each of the `picture_length` picture pixels along one axis of an image
// `image_length` pixels long. Nearest: picture pixel p shows image pixel p * image / picture.
// Sharp: each picture pixel is the share of the image pixels it covers, so an image pixel is a
// block of whole picture pixels and only the picture pixel a boundary between two falls inside
// is a blend of both (a picture smaller than the image is drawn by nearest pixel).
std::vector<ScalerTap> scaler_taps(int image_length, int picture_length, Scaler scaler);

// Draws an image into a surface's picture with the taps of `scaler`, keeping the tables of the
// last picture size. Main thread only.
class PictureScaler {
  public:
    explicit PictureScaler(Scaler scaler) : m_scaler(scaler) {}

    // Draws the picture rows that show any of the image rows `band` of `image` into `surface`,
    // scaled to `picture`: a band drawn alone gives exactly the pixels a whole drawing gives.
    // Returns the surface rows written, as a rectangle across the picture.
    Rect draw_rows(SurfacePixels surface, const FrameImage& image, Rect picture, RowBand band);

  private:
    // The taps for `image` in `picture`, made again when either size changes.
    void fit(Size image, Size picture);
    // Image row `row` scaled across, as 0xRRGGBB, in `m_scaled[slot]`.
    const std::uint32_t* scaled_row(const FrameImage& image, int row, int slot);

    Scaler m_scaler;
    Size m_image;
    Size m_picture;
    std::vector<ScalerTap> m_columns;
    std::vector<ScalerTap> m_rows;
    // Two image rows scaled across, for the rows that blend them; and which rows they are.
    std::vector<std::uint32_t> m_scaled[2];
    int m_scaled_row[2] = {-1, -1};
    std::vector<std::uint32_t> m_blended;
};

}  // namespace quinzelot
