#include "services/span_fill.h"

#include <algorithm>
#include <optional>

#include "services/run_time_error.h"

namespace quinzelot {

PendingSpanQueue::PendingSpanQueue(std::size_t capacity) : m_storage(capacity) {}

void PendingSpanQueue::push(PendingSpan span) {
    if (m_size == m_storage.size()) {
        throw RunTimeError{ErrorCode::out_of_memory};
    }
    m_storage[(m_front + m_size) % m_storage.size()] = span;
    ++m_size;
}

PendingSpan PendingSpanQueue::pop() {
    const PendingSpan oldest = m_storage[m_front];
    m_front = (m_front + 1) % m_storage.size();
    --m_size;
    return oldest;
}

void PendingSpanQueue::clear() {
    m_front = 0;
    m_size = 0;
}

namespace {

constexpr int kLastColumn = kPixelWidth - 1;

SpanDirection opposite(SpanDirection direction) {
    return direction == SpanDirection::up ? SpanDirection::down : SpanDirection::up;
}

// A horizontal run of non-border pixels found on a row, already painted.
struct Run {
    int start;
    int end;
    int limit;  // the search limit that was left at the run's start
    bool changed;
};

struct LeftPart {
    int left;  // leftmost pixel, the run's start when the part is empty
    bool changed;
};

class SpanFiller {
  public:
    SpanFiller(Display& display, std::uint8_t paint, std::uint8_t border, PendingSpanQueue& queue)
        : m_display(display), m_paint(paint), m_border(border), m_queue(queue) {}

    void fill_from(Point start) {
        const std::optional<Run> seed = find_run(start.y, start.x, 1);
        if (!seed) {
            return;
        }
        const int left = extend_left(start.y, seed->start).left;
        const int count = seed->end - left + 1;
        queue(left, start.y, count, SpanDirection::down);
        continue_span({narrow(left), start.y, narrow(count), SpanDirection::up});
        while (!m_queue.empty()) {
            continue_span(m_queue.pop());
        }
    }

  private:
    static std::int16_t narrow(int value) { return static_cast<std::int16_t>(value); }

    void queue(int x, int y, int count, SpanDirection direction) {
        m_queue.push({narrow(x), narrow(y), narrow(count), direction});
    }

    // Sets from .. to (inclusive) of row y to the paint colour unless it all has that colour
    // already.
    bool paint_range(int y, int from, int to) const {
        const std::span<const std::uint8_t> row = m_display.pixel_row(y);
        if (std::all_of(row.begin() + from, row.begin() + to + 1,
                        [this](std::uint8_t pixel) { return pixel == m_paint; })) {
            return false;
        }
        const std::span<std::uint8_t> span = m_display.pixels_for_writing(y, from, to + 1);
        std::fill(span.begin(), span.end(), m_paint);
        return true;
    }

    // Skips at most `limit` border pixels from column `from`, then takes the run that follows.
    std::optional<Run> find_run(int y, int from, int limit) const {
        const std::span<const std::uint8_t> row = m_display.pixel_row(y);
        int start = from;
        for (int examined = 1; row[start] == m_border; ++examined) {
            if (start == kLastColumn || examined == limit) {
                return std::nullopt;
            }
            ++start;
        }
        int end = start;
        while (end < kLastColumn && row[end + 1] != m_border) {
            ++end;
        }
        return Run{.start = start,
                   .end = end,
                   .limit = limit - (start - from),
                   .changed = paint_range(y, start, end)};
    }

    LeftPart extend_left(int y, int start) const {
        const std::span<const std::uint8_t> row = m_display.pixel_row(y);
        int left = start;
        while (left > 0 && row[left - 1] != m_border) {
            --left;
        }
        return {left, left < start && paint_range(y, left, start - 1)};
    }

    void continue_span(PendingSpan span) {
        const int y = span.y + (span.direction == SpanDirection::up ? -1 : 1);
        if (y < 0 || y >= kPixelHeight) {
            return;
        }
        std::optional<Run> run = find_run(y, span.x, span.count);
        if (!run) {
            return;
        }
        const LeftPart left_part = extend_left(y, run->start);
        const int left_width = run->start - left_part.left;
        if (left_part.changed && left_width > 1) {
            queue(left_part.left, y, left_width, opposite(span.direction));
        }
        if (left_part.changed || run->changed) {
            queue(left_part.left, y, run->end - left_part.left + 1, span.direction);
        }
        // How far the extent reaches past the run; later runs within it are not extended
        // left, as the pixel before each is a border pixel.
        int reach = run->limit - (run->end - run->start + 1);
        // While the extent reaches on, the run ended before the last column, at a border pixel.
        while (reach > 0) {
            run = find_run(y, run->end + 1, reach);
            if (!run) {
                return;
            }
            if (run->changed) {
                queue(run->start, y, run->end - run->start + 1, span.direction);
            }
            reach = run->limit - (run->end - run->start + 1);
        }
        // A run that overhangs the extent by two or more may lead back into the row it came
        // from: the overhang but its first column, which the left extension there reaches.
        // The entry ends at the run's end also when that is the last column; counting back
        // from the column after the run as elsewhere would lose that last column.
        if (reach < -1) {
            const int overhang = -reach;
            queue(run->end - overhang + 2, y, overhang - 1, opposite(span.direction));
        }
    }

    Display& m_display;
    std::uint8_t m_paint;
    std::uint8_t m_border;
    PendingSpanQueue& m_queue;
};

}  // namespace

void fill_spans(Display& display, Point start, std::uint8_t paint, std::uint8_t border,
                PendingSpanQueue& queue) {
    SpanFiller(display, paint, border, queue).fill_from(start);
}

}  // namespace quinzelot
