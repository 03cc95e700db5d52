/*
 * Reads the memory figures from sysinfo, the /proc files and the C library's allocator, afresh on
 * each call. A figure that cannot be read comes back as 0, which callers have to take as unknown.
 */
#include "platform/SystemMemory.h"

#include <malloc.h>
#include <sys/sysinfo.h>

#include <fstream>
#include <sstream>
#include <string>

namespace platform {

std::uint64_t PhysicalMemoryBytes() {
  struct sysinfo info;
  if (::sysinfo(&info) != 0) return 0;
  return static_cast<std::uint64_t>(info.totalram) * info.mem_unit;
}

bool FitsInPhysicalMemory(std::uint64_t bytes) {
  std::uint64_t total = PhysicalMemoryBytes();
  // An unknown total lets the request pass. Of 16 GB the limit is 12.8 GB, so 12 GB fits and 13 GB
  // does not.
  return total == 0 || static_cast<long double>(bytes) <= 0.8L * static_cast<long double>(total);
}

namespace {

// "MemAvailable" of /proc/meminfo in bytes; 0 when absent.
std::uint64_t MemAvailableBytes() {
  std::ifstream in("/proc/meminfo");
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string key;
    std::uint64_t kb = 0;
    // The colon belongs to the key, as >> splits at white space only. The figure counts units of
    // 1024 bytes.
    if (fields >> key >> kb && key == "MemAvailable:") return kb * 1024;
  }
  return 0;
}

} // namespace

TMemoryStatus MemoryStatus() {
  TMemoryStatus status;
  struct sysinfo info;
  if (::sysinfo(&info) != 0) return status;
  const std::uint64_t unit = info.mem_unit;
  status.TotalPhysical = static_cast<std::uint64_t>(info.totalram) * unit;
  status.AvailablePhysical = MemAvailableBytes();
  // Free and buffer memory stand in for the missing figure; page cache that could be reclaimed is
  // not in them.
  if (status.AvailablePhysical == 0)
    status.AvailablePhysical = (static_cast<std::uint64_t>(info.freeram) + info.bufferram) * unit;
  // The two figures come from separate reads; without this limit the unsigned subtraction for the
  // load could wrap.
  if (status.AvailablePhysical > status.TotalPhysical) status.AvailablePhysical = status.TotalPhysical;
  status.TotalVirtual = status.TotalPhysical + static_cast<std::uint64_t>(info.totalswap) * unit;
  status.AvailableVirtual = status.AvailablePhysical + static_cast<std::uint64_t>(info.freeswap) * unit;
  // With 16 GB in total and 4 GB available the load is 12 * 100 / 16 = 75; fractions are cut off.
  if (status.TotalPhysical > 0)
    status.MemoryLoad = static_cast<std::uint32_t>((status.TotalPhysical - status.AvailablePhysical) * 100 /
                                                   status.TotalPhysical);
  return status;
}

std::uint64_t HeapBytesAllocated() {
  struct mallinfo2 info = ::mallinfo2();
  // Large blocks that the allocator maps on their own are missing from uordblks and counted in
  // hblkhd.
  const std::uint64_t heap = static_cast<std::uint64_t>(info.uordblks) + info.hblkhd;
  if (heap > 0) return heap;
  // An allocator that keeps no such count (a checking allocator in tests):
  // the size of the program's data segment instead.
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string key;
    std::uint64_t kb = 0;
    if (fields >> key >> kb && key == "VmData:") return kb * 1024;
  }
  return 0;
}

} // namespace platform
