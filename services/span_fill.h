#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/seam/display.h"
#include "services/screen_state.h"

namespace quinzelot {

enum class SpanDirection : std::uint8_t { up, down };

// A request to continue the extent x .. x + count - 1 of row y into the row above or below.
struct PendingSpan {
    std::int16_t x = 0;
    std::int16_t y = 0;
    std::int16_t count = 1;
    SpanDirection direction = SpanDirection::down;
    friend bool operator==(const PendingSpan&, const PendingSpan&) = default;
};

// A first-in, first-out queue of pending spans in storage reserved once, so that a fill never
// allocates; a full queue refuses an entry with "Out of memory" rather than lose it.
class PendingSpanQueue {
  public:
    explicit PendingSpanQueue(std::size_t capacity);

    std::size_t capacity() const { return m_storage.size(); }
    bool empty() const { return m_size == 0; }
    std::size_t size() const { return m_size; }
    // Appends at the back; raises "Out of memory" when the queue is full.
    void push(PendingSpan span);
    // Takes the oldest entry; the queue is not empty.
    PendingSpan pop();
    void clear();

  private:
    std::vector<PendingSpan> m_storage;
    std::size_t m_front = 0;
    std::size_t m_size = 0;
};

// Floods the region of non-border pixels around `start` (on the screen) span by span with
// `paint`, spreading to left, right, upper and lower neighbours only. `queue` starts empty.
void fill_spans(Display& display, Point start, std::uint8_t paint, std::uint8_t border,
                PendingSpanQueue& queue);

}  // namespace quinzelot
