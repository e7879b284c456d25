#pragma once

#include "platform/seam/platform.h"

namespace quinzelot::fuzzing {

// A host with nothing attached: no input arrives and every output goes nowhere, so a service
// under the fuzzer acts only on the state it was given. Waits would never end; the services
// fuzzed with it do not wait.
class SilentPlatform final : public Platform {};

}  // namespace quinzelot::fuzzing
