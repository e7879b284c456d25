#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "services/run_time_error.h"

namespace quinzelot::fuzzing {

// Ends the run as a crash that libFuzzer records, naming the service and the broken property.
[[noreturn]] inline void fail(const char* service, const char* what) {
    std::fprintf(stderr, "%s: %s\n", service, what);
    std::abort();
}

// A set of run-time error codes, one bit per code.
using ErrorSet = std::uint32_t;

constexpr ErrorSet error_bit(ErrorCode code) {
    return ErrorSet{1} << static_cast<unsigned>(code);
}

constexpr ErrorSet error_if(bool condition, ErrorCode code) {
    return condition ? error_bit(code) : 0;
}

// What a call may do, from its arguments: when `must` is not empty it has to raise one of those
// codes; otherwise it has to return, unless it raises one of `may` (a condition the caller
// cannot foresee, such as a full queue, or a case whose answer is the service's own choice).
struct ErrorRule {
    ErrorSet must = 0;
    ErrorSet may = 0;
};

// Runs `call` and checks it against `rule`; true when it returned.
template <class Call>
bool completes(const char* service, ErrorRule rule, Call&& call) {
    try {
        call();
    } catch (const RunTimeError& error) {
        if (((rule.must | rule.may) & error_bit(error.code)) == 0) {
            fail(service, "raised an error its arguments do not call for");
        }
        return false;
    }
    if (rule.must != 0) {
        fail(service, "returned where it must raise an error");
    }
    return true;
}

}  // namespace quinzelot::fuzzing
