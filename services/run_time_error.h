#pragma once

#include <cstdint>
#include <string_view>

namespace quinzelot {

// The numbered run-time errors a misused service raises.
enum class ErrorCode : std::uint8_t {
    illegal_function_call = 5,
    overflow = 6,
    out_of_memory = 7,
    subscript_out_of_range = 9,
    type_mismatch = 13,
};

constexpr std::string_view error_message(ErrorCode code) {
    switch (code) {
        case ErrorCode::illegal_function_call:
            return "Illegal function call";
        case ErrorCode::overflow:
            return "Overflow";
        case ErrorCode::out_of_memory:
            return "Out of memory";
        case ErrorCode::subscript_out_of_range:
            return "Subscript out of range";
        case ErrorCode::type_mismatch:
            return "Type mismatch";
    }
    return "Unprintable error";
}

// Thrown by a service that is misused. The program frame catches it at the top and ends the
// program through the run-time error report; no service recovers from one.
struct RunTimeError {
    ErrorCode code;
};

}  // namespace quinzelot
