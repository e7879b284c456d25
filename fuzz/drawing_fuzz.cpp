// Decodes the input into a sequence of calls of the drawing services on the pixel screen and
// checks each one: it returns or raises the error its arguments call for, it changes only the
// pixels it may change and to the colours it may write, and it touches no memory beyond the
// screen or the block's array (the arrays are allocated at their exact size for the sanitizer).
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

#include "fuzz/fuzz_arguments.h"
#include "fuzz/service_errors.h"
#include "fuzz/silent_platform.h"
#include "services/machine.h"
#include "services/pixel_graphics.h"
#include "services/screen_state.h"
#include "services/shapes.h"

namespace quinzelot::fuzzing {
namespace {

// Bounds the work of one input; a scribble uses up one of these steps just as a service call does.
constexpr int kMostCalls = 32;
// A block starts with its width and then its height, each a 16-bit word, low byte first, so the
// plane rows begin at byte 4.
constexpr std::size_t kHeaderBytes = 4;
// Each plane holds one bit of the colour, which is why four of them cover 0..15.
constexpr int kPlanes = 4;

using Pixels = PixelGrid;

// A byte array allocated at exactly its length, so that any access past either end is a heap
// overflow that AddressSanitizer reports.
class ExactArray {
  public:
    // A size of 0 is allowed: the pointer is then valid to hold but not to read through. The fill
    // pattern is what later lets the get_block checks tell written bytes from unwritten ones.
    explicit ExactArray(std::size_t size) : m_bytes(new std::uint8_t[size]), m_size(size) {
        std::fill_n(m_bytes.get(), m_size, kUntouched);
    }
    // The span does not own the bytes, so it must not outlive this object.
    std::span<std::uint8_t> bytes() { return {m_bytes.get(), m_size}; }
    std::span<const std::uint8_t> bytes() const { return {m_bytes.get(), m_size}; }

    // What every byte holds until a service writes it.
    static constexpr std::uint8_t kUntouched = 0xA5;

  private:
    std::unique_ptr<std::uint8_t[]> m_bytes;
    std::size_t m_size;
};

// The colour a drawing call writes for a colour argument: the low byte, 15 at most.
int written_colour(ColourIndex colour) {
    // Examples: 7 stays 7, 256 becomes 0, and -1 has the low byte 255, which is cut to 15.
    return std::min(colour & 0xFF, 15);
}

// Only -1 selects the foreground. Any other negative value goes by its low byte, so -2 gives 254
// and then 15.
int written_colour_or_foreground(ColourIndex colour, std::uint8_t foreground) {
    return colour == -1 ? std::min<int>(foreground, 15) : written_colour(colour);
}

// Takes 64-bit coordinates so that the members of Rect and the far corner of a block can be passed
// without narrowing them first.
bool is_on_screen(std::int64_t x, std::int64_t y) {
    return x >= 0 && x < kPixelWidth && y >= 0 && y < kPixelHeight;
}

// Each pixel row takes four plane rows, each rounded up to whole bytes: a block of 10 by 3 needs 4
// + 4 * 3 * 2 = 28 bytes. The sum is 64-bit because two 16-bit points can span 65536 by 65536
// pixels, which needs 2147483652 bytes, more than a signed 32-bit int holds.
std::int64_t block_bytes(std::int64_t width, std::int64_t height) {
    return static_cast<std::int64_t>(kHeaderBytes) + kPlanes * height * ((width + 7) / 8);
}

// The caller must make sure that at + 1 is still inside the block. The bytes 0x40, 0x01 give 320.
int header_word(std::span<const std::uint8_t> block, std::size_t at) {
    return block[at] | (block[at + 1] << 8);
}

// The colour of one pixel of a stored block, gathered bit by bit from its four plane rows.
int stored_pixel(std::span<const std::uint8_t> block, int width, int column, int row) {
    const auto row_bytes = static_cast<std::size_t>((width + 7) / 8);
    // The leftmost pixel of a byte is its highest bit: column 0 tests 0x80, column 9 tests 0x40 of
    // the second byte.
    const auto bit = static_cast<std::uint8_t>(0x80 >> (column % 8));
    int colour = 0;
    for (int plane = 0; plane < kPlanes; ++plane) {
        // The four plane rows of one pixel row lie next to each other. For width 10, row 1, plane
        // 2 and column 9 the offset is 4 + (1 * 4 + 2) * 2 + 1 = 17.
        const std::size_t at = kHeaderBytes +
                               static_cast<std::size_t>(row * kPlanes + plane) * row_bytes +
                               static_cast<std::size_t>(column / 8);
        // Plane 0 carries the lowest bit of the colour, so bits set in planes 1 and 3 give 2 + 8 =
        // 10.
        if (block[at] & bit) {
            colour |= 1 << plane;
        }
    }
    return colour;
}

// The model that fuzz_put_block compares the service with. For screen 12 and stored 10, the
// actions 0 to 4 give 14, 8, 5, 10 and 6. The default stands for action 4, since put_block_rule
// calls for an error on anything outside 0..4.
int combined_pixel(int screen, int stored, int action) {
    switch (action) {
        case 0:
            return screen | stored;
        case 1:
            return screen & stored;
        case 2:
            // Within four bits this is the inverted stored colour; the old screen pixel plays no
            // part.
            return 15 - stored;
        case 3:
            return stored;
        default:
            return screen ^ stored;
    }
}

// Both edges belong to the rectangle, so its width is right - left + 1. The members are wider than
// a Point's coordinates because a circle's bounds can lie beyond the 16-bit range.
struct Rect {
    std::int64_t left, top, right, bottom;  // inclusive
    bool contains(std::int64_t x, std::int64_t y) const {
        return x >= left && x <= right && y >= top && y <= bottom;
    }
};

// The points may come in any order and both are included, so the result is at least one pixel wide
// and high.
Rect spanned(Point a, Point b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// The pixels a fill from `start` may reach: the non-border pixels joined to it through left,
// right, upper and lower neighbours. Empty when the start is off the screen or a border pixel.
// Grown a row run at a time from seed points, each run seeding the runs it touches above and
// below: plain enough to trust, and quick enough beside the service it checks.
std::vector<std::uint8_t> fill_region(const Pixels& pixels, Point start, int border) {
    // One byte for each pixel, row by row like the screen. It is both the result and the record of
    // visited pixels, and that is what ends the search.
    std::vector<std::uint8_t> inside(pixels.size(), 0);
    if (!is_on_screen(start.x, start.y)) {
        return inside;
    }
    // Does not check bounds: the callers below must test x and y first, or the index would land in
    // a neighbouring row or outside the grid.
    const auto open = [&](int x, int y) {
        const auto at = static_cast<std::size_t>(y * kPixelWidth + x);
        return inside[at] == 0 && pixels[at] != border;
    };
    // Used as a stack that grows as needed, so this model never runs out of room as the service's
    // limited queue may.
    std::vector<Point> seeds{start};
    while (!seeds.empty()) {
        const Point seed = seeds.back();
        seeds.pop_back();
        // Two seeds can belong to the same run, and the first one popped fills it all. This test
        // also leaves the region empty when the start itself is a border pixel.
        if (!open(seed.x, seed.y)) {
            continue;
        }
        int left = seed.x;
        // The edge test comes first; without it, column 0 would look at the last pixel of the row
        // above.
        while (left > 0 && open(left - 1, seed.y)) {
            --left;
        }
        int right = seed.x;
        while (right < kPixelWidth - 1 && open(right + 1, seed.y)) {
            ++right;
        }
        const auto row = static_cast<std::size_t>(seed.y * kPixelWidth);
        // The run includes `right`, while the end of std::fill is exclusive, hence the + 1.
        std::fill(inside.begin() + static_cast<std::ptrdiff_t>(row) + left,
                  inside.begin() + static_cast<std::ptrdiff_t>(row) + right + 1, 1);
        for (const int y : {seed.y - 1, seed.y + 1}) {
            if (y < 0 || y >= kPixelHeight) {
                continue;
            }
            // A run that begins to the left of `left` but reaches into this range is seeded at
            // `left`; it spreads to its true start when its seed is popped.
            for (int x = left; x <= right; ++x) {
                // One seed for each run that starts within left..right.
                if (open(x, y) && (x == left || !open(x - 1, y))) {
                    seeds.push_back({static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)});
                }
            }
        }
    }
    return inside;
}

// A pixel-mode screen with both drawing services, and the screen as it was before the call
// under test. Calls run through `call`, which also checks what every call must leave.
struct DrawingBench {
    // The services under test work in the pixel mode, so the bench starts in it, and `call`
    // returns to it after each call.
    explicit DrawingBench(std::size_t capacity)
        : fill_queue_capacity(capacity), shapes(machine, state, capacity) {
        state.display.mode = ScreenMode::pixels;
    }

    // Says what an error in the pixel mode may leave behind. Only fill_area uses
    // keeps_what_it_drew, because it can run out of queue room after it has painted something.
    enum class OnError { draws_nothing, keeps_what_it_drew };

    // Runs one service call, in the text mode when `in_text_mode`, where every drawing service
    // refuses. Returns true when the call returned in the pixel mode, for the caller's checks.
    template <class Call>
    bool call(const char* service, ErrorRule rule, bool in_text_mode, OnError on_error,
              Call&& service_call) {
        // The snapshot is taken anew at the start of each call; expect_changes_only compares
        // against it, so that check belongs between this call and the next one.
        before = state.display.pixel_screen();
        before_cursor = state.graphics_cursor;
        // In the text mode the refusal becomes the error called for, and the errors the arguments
        // would have caused become merely permitted. The right-hand side is built from the old
        // rule before it is replaced.
        if (in_text_mode) {
            // Which refusal comes first is the service's choice.
            rule = {.must = error_bit(ErrorCode::illegal_function_call),
                    .may = rule.must | rule.may};
            state.display.mode = ScreenMode::text;
        }
        const bool returned = completes(service, rule, service_call);
        // Restored whether or not the call returned, since the checks that follow and the next
        // step count on the pixel mode.
        state.display.mode = ScreenMode::pixels;
        // In the text mode nothing may be drawn, not even by a service that otherwise keeps what
        // it drew.
        if (!returned && (in_text_mode || on_error == OnError::draws_nothing) &&
            state.display.pixel_screen() != before) {
            fail(service, "drew although it raised an error");
        }
        return returned;
    }

    // Every pixel that differs from `before` is a colour and passes `allowed(x, y, new colour)`.
    // Only a changed pixel can have left 0..15, so this also keeps the whole screen in range.
    template <class Allowed>
    void expect_changes_only(const char* service, const char* what, Allowed allowed) const {
        const Pixels& after = state.display.pixel_screen();
        for (std::size_t at = 0; at < after.size(); ++at) {
            // A pixel rewritten in its old colour never reaches `allowed`. That is why the callers
            // test separately that what should have been drawn is there.
            if (after[at] != before[at]) {
                if (after[at] > 15) {
                    fail(service, "left a pixel outside 0..15");
                }
                const auto index = static_cast<int>(at);
                // The grid is stored row by row, so the remainder gives x and the quotient gives
                // y.
                if (!allowed(index % kPixelWidth, index / kPixelWidth, after[at])) {
                    fail(service, what);
                }
            }
        }
    }

    // The callers use this only after a call that returned; where the cursor stands after an error
    // is left unchecked.
    void expect_cursor(const char* service, Point expected) const {
        if (state.graphics_cursor != expected) {
            fail(service, "left the graphics cursor elsewhere");
        }
    }

    // Kept beside the Shapes object because fuzz_fill_area derives its expected errors from it.
    std::size_t fill_queue_capacity;
    SilentPlatform platform;
    // Members are built in the order they are declared: the machine needs the platform, and both
    // services need the machine and the state. Moving a service above them would hand it objects
    // that are not yet built.
    Machine machine{platform};
    ScreenState state;
    PixelGraphics graphics{machine, state};
    Shapes shapes;
    Pixels before{};
    Point before_cursor;
    std::vector<std::uint8_t> last_block;  // the bytes the last successful get_block stored
};

void fuzz_set_pixel(DrawingBench& bench, FuzzedDataProvider& input, bool in_text_mode) {
    const Point point = consume_point(input);
    const ColourIndex colour = consume_colour(input);
    // The empty rule means that no point and no colour is refused in the pixel mode, not even a
    // point off the screen.
    if (!bench.call("set_pixel", {}, in_text_mode, DrawingBench::OnError::draws_nothing,
                    [&] { bench.graphics.set_pixel(point, colour); })) {
        return;
    }
    if (is_on_screen(point.x, point.y) &&
        bench.state.display.pixel(point.x, point.y) != written_colour(colour)) {
        fail("set_pixel", "did not set the pixel to its colour");
    }
    // For a point off the screen no pixel matches, so this then demands that the screen is
    // unchanged.
    bench.expect_changes_only("set_pixel", "changed another pixel",
                              [&](int x, int y, int) { return x == point.x && y == point.y; });
    // The cursor moves to the point even when the point is off the screen.
    bench.expect_cursor("set_pixel", point);
}

void fuzz_read_pixel(DrawingBench& bench, FuzzedDataProvider& input, bool in_text_mode) {
    const Point point = consume_point(input);
    std::int16_t result = 0;
    if (!bench.call("read_pixel", {}, in_text_mode, DrawingBench::OnError::draws_nothing,
                    [&] { result = bench.graphics.read_pixel(point.x, point.y); })) {
        return;
    }
    // The screen is read after the call, which is sound only together with the check below that
    // reading changed nothing.
    const int expected =
        is_on_screen(point.x, point.y) ? bench.state.display.pixel(point.x, point.y) : -1;
    if (result != expected) {
        fail("read_pixel", "did not return the pixel's colour, or -1 off the screen");
    }
    bench.expect_changes_only("read_pixel", "changed a pixel", [](int, int, int) { return false; });
    // Unlike the drawing calls, reading leaves the cursor where it was.
    bench.expect_cursor("read_pixel", bench.before_cursor);
}

void fuzz_draw_line(DrawingBench& bench, FuzzedDataProvider& input, bool in_text_mode) {
    const Point from = consume_point(input);
    const Point to = consume_point(input);
    const ColourIndex colour = consume_colour(input);
    // A style of -1 has all sixteen bits set, which is a solid line. It gets half of the choices
    // because the check of the line's ends applies to it alone.
    const auto style =
        input.ConsumeBool() ? std::int16_t{-1} : input.ConsumeIntegral<std::int16_t>();
    // Seven of the eight choices give a valid box value, so most calls get as far as drawing; the
    // last one takes any 16-bit value to reach the refusal.
    const std::int16_t box = input.ConsumeIntegralInRange(0, 7) != 0
                                 ? input.ConsumeIntegralInRange<std::int16_t>(0, 2)
                                 : input.ConsumeIntegral<std::int16_t>();
    const ErrorRule rule{.must = error_if(box < 0 || box > 2, ErrorCode::illegal_function_call)};
    if (!bench.call("draw_line", rule, in_text_mode, DrawingBench::OnError::draws_nothing,
                    [&] { bench.graphics.draw_line(from, to, colour, style, box); })) {
        return;
    }
    const int drawn = written_colour_or_foreground(colour, bench.state.foreground);
    // One rectangle serves lines and boxes alike, since neither may leave the area between its two
    // corners.
    const Rect reach = spanned(from, to);
    bench.expect_changes_only(
        "draw_line", "drew outside its corners or in another colour",
        [&](int x, int y, int now) { return now == drawn && reach.contains(x, y); });
    // A solid line or box edge always reaches its corners.
    if (style == -1 && is_on_screen(from.x, from.y) && is_on_screen(to.x, to.y) &&
        (bench.state.display.pixel(from.x, from.y) != drawn ||
         bench.state.display.pixel(to.x, to.y) != drawn)) {
        fail("draw_line", "a solid line missed one of its ends");
    }
    bench.expect_cursor("draw_line", to);
}

// `usual` is where the block is meant to start; the other choices aim at the bounds check of the
// service.
std::size_t consume_start_byte(FuzzedDataProvider& input, std::size_t usual, std::size_t size) {
    switch (input.ConsumeIntegralInRange(0, 7)) {
        case 0:
            // The range includes `size`, the first position past the array, and the one after it.
            return input.ConsumeIntegralInRange<std::size_t>(0, size + 1);
        case 1:
            // Adding any length to this value wraps around, so a bounds check written as start +
            // length <= size would wrongly accept it.
            return SIZE_MAX;
        default:
            return usual;
    }
}

// Stored blocks have the rectangle's size and pixels, zero bits past the width, and nothing of
// the array outside the block is written.
void expect_stored_block(const DrawingBench& bench, const ExactArray& array, std::size_t start,
                         Rect rect) {
    // The casts lose nothing: get_block is expected to return only when both corners are on the
    // screen.
    const auto width = static_cast<int>(rect.right - rect.left + 1);
    const auto height = static_cast<int>(rect.bottom - rect.top + 1);
    const auto length = static_cast<std::size_t>(block_bytes(width, height));
    const std::span<const std::uint8_t> bytes = array.bytes();
    // The subspan is in range because a block that does not fit after `start` has to end in an
    // error, and the caller then does not get here.
    const std::span<const std::uint8_t> block = bytes.subspan(start, length);
    if (header_word(block, 0) != width || header_word(block, 2) != height) {
        fail("get_block", "stored the wrong size");
    }
    // Width 10 is padded to 16, so the loop also visits columns 10 to 15 and expects zero there.
    // Both widths take two bytes a row, so stored_pixel finds the same bytes with either.
    const int padded_width = (width + 7) / 8 * 8;
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < padded_width; ++column) {
            const int expected =
                column < width ? bench.state.display.pixel(static_cast<int>(rect.left) + column,
                                                           static_cast<int>(rect.top) + row)
                               : 0;
            if (stored_pixel(block, padded_width, column, row) != expected) {
                fail("get_block", "stored a pixel wrongly");
            }
        }
    }
    // Looks at the bytes before the block and after it, which lie inside the allocation where the
    // sanitizer cannot object.
    const auto untouched = [](std::uint8_t byte) { return byte == ExactArray::kUntouched; };
    if (!std::all_of(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(start),
                     untouched) ||
        !std::all_of(bytes.begin() + static_cast<std::ptrdiff_t>(start + length), bytes.end(),
                     untouched)) {
        fail("get_block", "wrote outside the block");
    }
}

void fuzz_get_block(DrawingBench& bench, FuzzedDataProvider& input, bool in_text_mode) {
    const Point corner_a = consume_point(input);
    const Point corner_b = consume_point(input);
    const Rect rect = spanned(corner_a, corner_b);
    const bool corners_on_screen =
        is_on_screen(corner_a.x, corner_a.y) && is_on_screen(corner_b.x, corner_b.y);
    const std::int64_t needed = block_bytes(rect.right - rect.left + 1, rect.bottom - rect.top + 1);
    // Up to eight bytes in front of the block, so that it does not always start at the beginning
    // of the array.
    const auto prefix = input.ConsumeIntegralInRange<std::size_t>(0, 8);
    std::size_t size = 0;
    switch (input.ConsumeIntegralInRange(0, 3)) {
        case 0:
            // An exact fit: 10 by 3 pixels with a prefix of 5 give 28 + 5 = 33 bytes. The cap
            // keeps a huge rectangle with corners off the screen from asking for gigabytes.
            size = prefix + static_cast<std::size_t>(std::min<std::int64_t>(needed, 1 << 16));
            break;
        case 1:
            // One byte too few. Even a single pixel needs 8 bytes, so the subtraction cannot go
            // below zero.
            size = prefix + static_cast<std::size_t>(std::min<std::int64_t>(needed, 1 << 16)) - 1;
            break;
        case 2:
            size = input.ConsumeIntegralInRange<std::size_t>(0, 64);
            break;
        default:
            size = input.ConsumeIntegralInRange<std::size_t>(0, 40000);
            break;
    }
    const std::size_t start = consume_start_byte(input, prefix, size);
    ExactArray array(size);
    // A start equal to the size is refused too, so an empty array has no valid start.
    const bool bad_start = start >= size;
    // The test of bad_start must come first, because size - start would wrap around when the start
    // lies past the end.
    const bool too_small = !bad_start && needed > static_cast<std::int64_t>(size - start);
    // A corner off the screen is refused: no block can hold such a rectangle's pixels.
    const ErrorRule rule{
        .must = error_if(bad_start, ErrorCode::subscript_out_of_range) |
                error_if(too_small || !corners_on_screen, ErrorCode::illegal_function_call)};
    if (!bench.call("get_block", rule, in_text_mode, DrawingBench::OnError::draws_nothing,
                    [&] { bench.graphics.get_block(corner_a, corner_b, array.bytes(), start); })) {
        const auto untouched = [](std::uint8_t byte) { return byte == ExactArray::kUntouched; };
        if (!std::all_of(array.bytes().begin(), array.bytes().end(), untouched)) {
            fail("get_block", "wrote into the array although it raised an error");
        }
        return;
    }
    bench.expect_changes_only("get_block", "changed a pixel", [](int, int, int) { return false; });
    expect_stored_block(bench, array, start, rect);
    // The cursor goes to the second corner as it was given, not to the lower right corner of the
    // rectangle.
    bench.expect_cursor("get_block", corner_b);

    // Putting the block back where it came from by replacing changes nothing.
    const Pixels stored_from = bench.state.display.pixel_screen();
    // The corners may come in any order, but put_block takes the upper left one. Both values came
    // from 16-bit coordinates, so the casts keep them.
    const Point top_left{static_cast<std::int16_t>(rect.left), static_cast<std::int16_t>(rect.top)};
    if (!completes("put_block", {},
                   [&] { bench.graphics.put_block(top_left, array.bytes(), start, 3); }) ||
        bench.state.display.pixel_screen() != stored_from) {
        fail("put_block", "did not put a stored block back unchanged");
    }
    const auto length = static_cast<std::size_t>(needed);
    const auto block = array.bytes().subspan(start, length);
    // Copied without the prefix and the bytes after it, because the array ends with this function.
    // This point is reached only after the checks above, so a later put_block gets a complete
    // block.
    bench.last_block.assign(block.begin(), block.end());
}

// The bytes of a block to put: the last stored one, or a header and plane rows from the input,
// in an array of about the length the header asks for.
std::vector<std::uint8_t> consume_block(const DrawingBench& bench, FuzzedDataProvider& input) {
    // The bool is drawn only when there is a stored block, so the same input bytes decode
    // differently before and after the first successful get_block.
    if (!bench.last_block.empty() && input.ConsumeBool()) {
        return bench.last_block;
    }
    // Three of the four choices keep both sides within 40 pixels, so that many blocks can fit on
    // the screen; the other one lets the header ask for any size.
    const bool small = input.ConsumeIntegralInRange(0, 3) != 0;
    const auto width = small ? input.ConsumeIntegralInRange<std::uint16_t>(0, 40)
                             : input.ConsumeIntegral<std::uint16_t>();
    const auto height = small ? input.ConsumeIntegralInRange<std::uint16_t>(0, 40)
                              : input.ConsumeIntegral<std::uint16_t>();
    // The header can ask for about two gigabytes; beyond the cap the array is simply too short,
    // which put_block must refuse.
    const std::int64_t wanted = std::min<std::int64_t>(block_bytes(width, height), 40000);
    // For 10 by 3 pixels the length is 23 to 30 around the needed 28. A block without pixels needs
    // 4 bytes, and 4 - 5 would be negative, hence the lower limit of 0.
    const auto length = static_cast<std::size_t>(
        std::max<std::int64_t>(0, wanted + input.ConsumeIntegralInRange(-5, 2)));
    std::vector<std::uint8_t> bytes = input.ConsumeBytes<std::uint8_t>(length);
    // ConsumeBytes returns fewer bytes when the input runs out; the rest becomes zero.
    bytes.resize(length, 0);
    const std::array<std::uint8_t, kHeaderBytes> header{
        static_cast<std::uint8_t>(width & 0xFF), static_cast<std::uint8_t>(width >> 8),
        static_cast<std::uint8_t>(height & 0xFF), static_cast<std::uint8_t>(height >> 8)};
    // Overwrites the first bytes taken from the input. With a length below four only part of the
    // header fits.
    std::copy_n(header.begin(), std::min(length, kHeaderBytes), bytes.begin());
    return bytes;
}

// The rule put_block must follow for a block at `start` of `array`.
ErrorRule put_block_rule(std::span<const std::uint8_t> array, std::size_t start, Point point,
                         std::int16_t action) {
    // The errors are gathered rather than returned at once, so a bad action together with a bad
    // start leaves both in the set.
    ErrorSet must = error_if(action < 0 || action > 4, ErrorCode::illegal_function_call);
    // Must come before the subspan, which may not begin past the end of the array.
    if (start >= array.size()) {
        return {.must = must | error_bit(ErrorCode::subscript_out_of_range)};
    }
    const std::span<const std::uint8_t> rest = array.subspan(start);
    // Without four bytes there is no header to read, so the size checks below cannot be made.
    if (rest.size() < kHeaderBytes) {
        return {.must = must | error_bit(ErrorCode::illegal_function_call)};
    }
    const int width = header_word(rest, 0);
    const int height = header_word(rest, 2);
    const bool too_short = block_bytes(width, height) > static_cast<std::int64_t>(rest.size());
    // A block with no width or no height has no pixels to place, so its position does not matter.
    // It needs only the header, so it cannot be too short here either.
    const bool empty = width == 0 || height == 0;
    // A block is not clipped: both its upper left and its lower right pixel must be on the screen.
    // The sums are 64-bit, and for an empty block, where the far corner falls before the near one,
    // the result is ignored.
    const bool off_screen =
        !is_on_screen(point.x, point.y) ||
        !is_on_screen(std::int64_t{point.x} + width - 1, std::int64_t{point.y} + height - 1);
    return {.must = must | error_if(too_short || (!empty && off_screen),
                                    ErrorCode::illegal_function_call)};
}

void fuzz_put_block(DrawingBench& bench, FuzzedDataProvider& input, bool in_text_mode) {
    const std::vector<std::uint8_t> block = consume_block(bench, input);
    const auto prefix = input.ConsumeIntegralInRange<std::size_t>(0, 8);
    ExactArray array(prefix + block.size());
    std::copy(block.begin(), block.end(),
              array.bytes().begin() + static_cast<std::ptrdiff_t>(prefix));
    // The size includes the prefix, so the start can also land in the prefix or inside the block,
    // where other bytes are taken as the header.
    const std::size_t start = consume_start_byte(input, prefix, array.bytes().size());
    const Point point = consume_point(input);
    const std::int16_t action = input.ConsumeIntegralInRange(0, 7) != 0
                                    ? input.ConsumeIntegralInRange<std::int16_t>(0, 4)
                                    : input.ConsumeIntegral<std::int16_t>();
    const std::span<const std::uint8_t> bytes = array.bytes();
    if (!bench.call("put_block", put_block_rule(bytes, start, point, action), in_text_mode,
                    DrawingBench::OnError::draws_nothing,
                    [&] { bench.graphics.put_block(point, bytes, start, action); })) {
        return;
    }
    // The header can be read here because put_block_rule calls for an error when the start is out
    // of range or fewer than four bytes follow it.
    const std::span<const std::uint8_t> stored = bytes.subspan(start);
    const int width = header_word(stored, 0);
    const int height = header_word(stored, 2);
    // For an empty block no pixel satisfies the test, so the screen must be unchanged.
    bench.expect_changes_only(
        "put_block", "changed a pixel outside the block", [&](int x, int y, int) {
            return x >= point.x && x < point.x + width && y >= point.y && y < point.y + height;
        });
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            const int x = point.x + column;
            const int y = point.y + row;
            // The index stays inside the grid because a block with any pixel off the screen has to
            // be refused.
            const int old = bench.before[static_cast<std::size_t>(y * kPixelWidth + x)];
            const int stored_colour = stored_pixel(stored, width, column, row);
            // Checks each pixel of the block, including those whose colour stays the same and
            // which expect_changes_only passes over.
            if (bench.state.display.pixel(x, y) != combined_pixel(old, stored_colour, action)) {
                fail("put_block", "combined a pixel wrongly");
            }
        }
    }
    bench.expect_cursor("put_block", point);
    // Action 4 undoes itself: 12 ^ 10 = 6, and 6 ^ 10 = 12.
    if (action == 4) {
        const Pixels before_both = bench.before;
        if (!completes("put_block", {},
                       [&] { bench.graphics.put_block(point, bytes, start, 4); }) ||
            bench.state.display.pixel_screen() != before_both) {
            fail("put_block", "exclusive-or twice did not restore the screen");
        }
    }
}

float consume_radius(FuzzedDataProvider& input) {
    switch (input.ConsumeIntegralInRange(0, 3)) {
        case 0:
        case 1:
            return static_cast<float>(input.ConsumeIntegralInRange(0, 40));
        case 2: {
            // The halves try both directions of rounding: 0.5 gives 0, 1.5 and 2.5 both give 2,
            // and 32766.5 gives 32766. 32767.4 is still accepted as 32767, while 32767.5 and 32768
            // must overflow. -0.0 equals zero but carries a sign bit, which counts as negative.
            const std::array<float, 8> edges{-0.0F,    0.5F,     1.5F,     2.5F,
                                             32766.5F, 32767.4F, 32767.5F, 32768.0F};
            return input.PickValueInArray(edges);
        }
        default:
            // Any bit pattern: negative values, huge values, infinities and NaNs.
            return std::bit_cast<float>(input.ConsumeIntegral<std::uint32_t>());
    }
}

// The radius as a whole number of pixels, halves to the even neighbour.
int whole_radius(float radius) {
    // The conversion to double is exact, so the comparison of the fraction with 0.5 is exact too.
    // The radius must be at least 0 and below 32767.5, as the rule in fuzz_draw_circle ensures, or
    // the cast to int at the end could be undefined.
    const auto value = static_cast<double>(radius);
    const double below = std::floor(value);
    const double fraction = value - below;
    // 2.5 stays at 2 because 2 is even, 3.5 goes up to 4, and 2.6 goes up to 3.
    const bool up = fraction > 0.5 || (fraction == 0.5 && std::fmod(below, 2.0) != 0.0);
    return static_cast<int>(up ? below + 1 : below);
}

void fuzz_draw_circle(DrawingBench& bench, FuzzedDataProvider& input, bool in_text_mode) {
    const Point centre = consume_point(input);
    const float radius = consume_radius(input);
    const ColourIndex colour = consume_colour(input);
    // Tests the sign bit rather than radius < 0, so -0.0 and a NaN with its sign set count as
    // negative as well.
    const bool negative = std::signbit(radius);
    // 32767.5 already rounds to 32768; a NaN has no whole radius at all.
    const bool too_large = !negative && !(radius < 32767.5F);
    // Here a colour below -1 is an error, whereas set_pixel, draw_line and fill_area take it by
    // its low byte. Colours above 15 are accepted and cut as usual.
    const ErrorRule rule{.must =
                             error_if(negative || colour < -1, ErrorCode::illegal_function_call) |
                             error_if(too_large, ErrorCode::overflow)};
    if (!bench.call("draw_circle", rule, in_text_mode, DrawingBench::OnError::draws_nothing,
                    [&] { bench.shapes.draw_circle(centre, radius, colour); })) {
        return;
    }
    const int drawn = written_colour_or_foreground(colour, bench.state.foreground);
    const int r = whole_radius(radius);
    // The vertical radius is 213/256 of the horizontal one, rounded to the nearest whole number: r
    // = 100 gives 21428 / 256 = 83. Even r = 32767 stays well within an int.
    const int s = (213 * r + 128) / 256;
    const Rect reach{centre.x - r, centre.y - s, centre.x + r, centre.y + s};
    bench.expect_changes_only(
        "draw_circle", "drew outside its bounds or in another colour",
        [&](int x, int y, int now) { return now == drawn && reach.contains(x, y); });
    // The outline always passes through its four extreme points.
    const std::array<std::array<std::int64_t, 2>, 4> extremes{{{reach.left, centre.y},
                                                               {reach.right, centre.y},
                                                               {centre.x, reach.top},
                                                               {centre.x, reach.bottom}}};
    for (const auto& [x, y] : extremes) {
        // Extremes off the screen are skipped, and the test also makes the casts to int harmless.
        if (is_on_screen(x, y) &&
            bench.state.display.pixel(static_cast<int>(x), static_cast<int>(y)) != drawn) {
            fail("draw_circle", "missed an extreme point of the outline");
        }
    }
    bench.expect_cursor("draw_circle", centre);
}

void fuzz_fill_area(DrawingBench& bench, FuzzedDataProvider& input, bool in_text_mode) {
    const Point start = consume_point(input);
    const ColourIndex paint = consume_colour(input);
    // Half of the inputs use the paint as the border, because the check for a fully painted region
    // applies only when the two are alike.
    const ColourIndex border = input.ConsumeBool() ? paint : consume_colour(input);
    const int paint_colour = written_colour_or_foreground(paint, bench.state.foreground);
    // A border of -1 means the paint colour, not the foreground directly. With foreground 7, paint
    // 3 and border -1, the border is 3.
    const int border_colour = border == -1 ? paint_colour : written_colour(border);
    // Must be worked out before the call, since the paint changes the screen it is derived from.
    // It is empty when the start is off the screen or on the border, and then no pixel may change.
    const std::vector<std::uint8_t> region =
        fill_region(bench.state.display.pixel_screen(), start, border_colour);
    // A queue with room for fewer than two entries has to fail whatever the region is. With a
    // larger one the fill may still run out, depending on the shape, so that error is permitted
    // but not demanded.
    const ErrorRule rule{.must = error_if(bench.fill_queue_capacity < 2, ErrorCode::out_of_memory),
                         .may = error_bit(ErrorCode::out_of_memory)};
    const bool returned =
        bench.call("fill_area", rule, in_text_mode, DrawingBench::OnError::keeps_what_it_drew,
                   [&] { bench.shapes.fill_area(start, paint, border); });
    // Nothing is left to check, since `call` has already made sure that the refusal drew nothing.
    if (in_text_mode) {
        return;
    }
    // Also after a full queue: what was painted stays, but it never leaves the region.
    bench.expect_changes_only(
        "fill_area", "painted outside its region or in another colour", [&](int x, int y, int now) {
            return now == paint_colour && region[static_cast<std::size_t>(y * kPixelWidth + x)];
        });
    if (!returned) {
        return;
    }
    bench.expect_cursor("fill_area", start);
    // With paint and border alike every painted pixel turns into border, so the fill must
    // reach the whole region.
    if (paint_colour == border_colour) {
        for (std::size_t at = 0; at < region.size(); ++at) {
            if (region[at] && bench.state.display.pixel_screen()[at] != paint_colour) {
                fail("fill_area", "left part of its region unpainted");
            }
        }
    }
}

// Not a service: paints a small patch of two colours straight into the screen, so that fills
// meet borders of every shape.
void scribble(DrawingBench& bench, FuzzedDataProvider& input) {
    const int left = input.ConsumeIntegralInRange(0, kPixelWidth - 1);
    const int top = input.ConsumeIntegralInRange(0, kPixelHeight - 1);
    // The position is chosen first and the size cut to what is left, so the patch stays on the
    // screen; at the last column it is one pixel wide.
    const int width = std::min(input.ConsumeIntegralInRange(1, 32), kPixelWidth - left);
    const int height = std::min(input.ConsumeIntegralInRange(1, 32), kPixelHeight - top);
    const std::array<std::uint8_t, 2> colours{input.ConsumeIntegralInRange<std::uint8_t>(0, 15),
                                              input.ConsumeIntegralInRange<std::uint8_t>(0, 15)};
    for (int y = top; y < top + height; ++y) {
        // One 32-bit word decides a whole row, a bit for each pixel, so the patch must not be
        // wider than 32.
        const auto bits = input.ConsumeIntegral<std::uint32_t>();
        for (int x = left; x < left + width; ++x) {
            // Writes past `call`, so `before` is out of date until the next service call renews
            // it. The colours must stay within 0..15, since expect_changes_only does not look at
            // the range of unchanged pixels.
            bench.state.display.set_pixel(x, y, colours[(bits >> (x - left)) & 1]);
        }
    }
}

// The order is part of how an input is decoded: moving or inserting a step changes what existing
// inputs do. The range drawn in run_step must match the number of steps.
enum class Step : std::uint8_t {
    set_pixel,
    read_pixel,
    draw_line,
    get_block,
    put_block,
    draw_circle,
    fill_area,
    scribble
};

void run_step(DrawingBench& bench, FuzzedDataProvider& input) {
    const auto step = static_cast<Step>(input.ConsumeIntegralInRange(0, 7));
    // One choice in sixteen. It is drawn for a scribble as well, which ignores it, so each step
    // begins with the same two values.
    const bool in_text_mode = input.ConsumeIntegralInRange(0, 15) == 0;
    switch (step) {
        case Step::set_pixel:
            return fuzz_set_pixel(bench, input, in_text_mode);
        case Step::read_pixel:
            return fuzz_read_pixel(bench, input, in_text_mode);
        case Step::draw_line:
            return fuzz_draw_line(bench, input, in_text_mode);
        case Step::get_block:
            return fuzz_get_block(bench, input, in_text_mode);
        case Step::put_block:
            return fuzz_put_block(bench, input, in_text_mode);
        case Step::draw_circle:
            return fuzz_draw_circle(bench, input, in_text_mode);
        case Step::fill_area:
            return fuzz_fill_area(bench, input, in_text_mode);
        case Step::scribble:
            return scribble(bench, input);
    }
}

// The smallest capacities lie on both sides of the limit of two that fuzz_fill_area expects, the
// middle ones can run out partway through a fill, and the default is the service's own.
std::size_t consume_fill_queue_capacity(FuzzedDataProvider& input) {
    switch (input.ConsumeIntegralInRange(0, 7)) {
        case 0:
            return input.ConsumeIntegralInRange<std::size_t>(0, 3);
        case 1:
            return input.ConsumeIntegralInRange<std::size_t>(4, 64);
        default:
            return Shapes::kFillQueueCapacity;
    }
}

}  // namespace
}  // namespace quinzelot::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quinzelot::fuzzing;
    FuzzedDataProvider input(data, size);
    // A new bench for each input, so that no screen, cursor or stored block carries over and a
    // failing input can be replayed on its own.
    auto bench = std::make_unique<DrawingBench>(consume_fill_queue_capacity(input));
    bench->state.foreground = input.ConsumeIntegralInRange<std::uint8_t>(0, 15);
    // The starting colour has to be within 0..15, because the later range check looks only at
    // pixels that change.
    bench->state.display.fill_pixels(input.ConsumeIntegralInRange<std::uint8_t>(0, 15));
    // When the input runs out in the middle of a step, the provider goes on returning values
    // within the requested ranges, so that step still finishes and the loop ends after it.
    for (int calls = 0; calls < kMostCalls && input.remaining_bytes() > 0; ++calls) {
        run_step(*bench, input);
    }
    return 0;
}
