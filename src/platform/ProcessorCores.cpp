#include "platform/ProcessorCores.h"

#include <algorithm>
#include <cerrno>
#include <thread>
#include <vector>

#include <sched.h>

namespace platform {

std::int32_t UsableProcessorCores() {
  // A mask wide enough for the machine: the kernel refuses one narrower
  // than its own CPU count, so the size grows until it is taken.
  for (std::size_t cpus = 1024; cpus <= 1u << 20; cpus *= 2) {
    cpu_set_t* set = CPU_ALLOC(cpus);
    if (set == nullptr) break;
    const std::size_t bytes = CPU_ALLOC_SIZE(cpus);
    CPU_ZERO_S(bytes, set);
    const int got = sched_getaffinity(0, bytes, set);
    const int count = got == 0 ? CPU_COUNT_S(bytes, set) : 0;
    CPU_FREE(set);
    if (got == 0) return std::max(count, 1);
    if (errno != EINVAL) break;
  }
  return static_cast<std::int32_t>(std::max(1u, std::thread::hardware_concurrency()));
}

} // namespace platform
