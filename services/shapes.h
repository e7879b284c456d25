#pragma once

#include <cstddef>

#include "services/pixel_graphics.h"
#include "services/span_fill.h"

namespace quinzelot {

// The shape services of the pixel screen: circles in the mode's aspect and the area fill.
class Shapes {
  public:
    // Pending spans the fill can hold: far more than any fill of the game keeps at a time.
    static constexpr std::size_t kFillQueueCapacity = 4096;

    Shapes(Machine& machine, ScreenState& state);
    // As above with a fill queue of `fill_queue_capacity` entries; below two, every fill
    // raises "Out of memory".
    Shapes(Machine& machine, ScreenState& state, std::size_t fill_queue_capacity);

    // The outline of a circle of horizontal radius `radius`, squeezed vertically by 213/256.
    void draw_circle(Point centre, float radius, ColourIndex colour);
    // Floods the region around `start` bounded by `border` with `paint`.
    void fill_area(Point start, ColourIndex paint, ColourIndex border);

  private:
    Machine& m_machine;
    ScreenState& m_state;
    PendingSpanQueue m_fill_queue;
};

}  // namespace quinzelot
