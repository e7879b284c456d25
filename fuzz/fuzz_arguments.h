#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstdint>

#include "platform/seam/display.h"
#include "services/pixel_graphics.h"
#include "services/screen_state.h"

namespace quinzelot::fuzzing {

// A 16-bit coordinate along an axis of `extent` pixels. Most inputs land on or just around the
// screen, where the services branch; the rest cover the whole 16-bit range and its extremes.
inline std::int16_t consume_coordinate(FuzzedDataProvider& input, int extent) {
    static constexpr std::int16_t kMargin = 3;
    switch (input.ConsumeIntegralInRange(0, 3)) {
        case 0:
        case 1:
            return input.ConsumeIntegralInRange<std::int16_t>(
                -kMargin, static_cast<std::int16_t>(extent + kMargin - 1));
        case 2:
            return input.ConsumeIntegral<std::int16_t>();
        default: {
            const std::array<std::int16_t, 7> extremes{INT16_MIN,
                                                       INT16_MIN + 1,
                                                       -1,
                                                       0,
                                                       static_cast<std::int16_t>(extent - 1),
                                                       static_cast<std::int16_t>(extent),
                                                       INT16_MAX};
            return input.PickValueInArray(extremes);
        }
    }
}

inline Point consume_point(FuzzedDataProvider& input) {
    const std::int16_t x = consume_coordinate(input, kPixelWidth);
    return {x, consume_coordinate(input, kPixelHeight)};
}

// A colour argument: mostly a real colour, else -1 (the foreground) or any 16-bit value.
inline ColourIndex consume_colour(FuzzedDataProvider& input) {
    switch (input.ConsumeIntegralInRange(0, 3)) {
        case 0:
        case 1:
            return input.ConsumeIntegralInRange<ColourIndex>(0, 15);
        case 2:
            return -1;
        default:
            return input.ConsumeIntegral<ColourIndex>();
    }
}

}  // namespace quinzelot::fuzzing
