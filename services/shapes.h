#pragma once

#include "services/pixel_graphics.h"

namespace quinzelot {

// The shape services of the pixel screen: circles in the mode's aspect and the area fill.
class Shapes {
  public:
    Shapes(Machine& machine, ScreenState& state);

    // The outline of a circle of horizontal radius `radius`, squeezed vertically by 213/256.
    void draw_circle(Point centre, float radius, ColourIndex colour);
    // Floods the region around `start` bounded by `border` with `paint`.
    void fill_area(Point start, ColourIndex paint, ColourIndex border);

  private:
    Machine& m_machine;
    ScreenState& m_state;
};

}  // namespace quinzelot
