#include "platform/SystemMemory.h"

#include <sys/sysinfo.h>

namespace platform {

std::uint64_t PhysicalMemoryBytes() {
  struct sysinfo info;
  if (::sysinfo(&info) != 0) return 0;
  return static_cast<std::uint64_t>(info.totalram) * info.mem_unit;
}

bool FitsInPhysicalMemory(std::uint64_t bytes) {
  std::uint64_t total = PhysicalMemoryBytes();
  return total == 0 || static_cast<long double>(bytes) <= 0.8L * static_cast<long double>(total);
}

} // namespace platform
