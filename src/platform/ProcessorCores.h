// The number of cores this process may run on: the cores of its CPU
// affinity (what `taskset` or a container's CPU set leaves it), as `nproc`
// counts them, not every online core of the machine.
#pragma once
#include <cstdint>

namespace platform {

// At least 1. The affinity of the calling thread, which a process started
// under a mask inherits; the online cores where the affinity is unknown.
std::int32_t UsableProcessorCores();

} // namespace platform
