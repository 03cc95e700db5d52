// Physical memory and the rule that a large work array may take at most
// 80 % of it.
#pragma once
#include <cstdint>

namespace platform {

std::uint64_t PhysicalMemoryBytes();
// True when an allocation of `bytes` stays within 80 % of physical memory.
bool FitsInPhysicalMemory(std::uint64_t bytes);

// The machine's memory figures in bytes, as the about box shows them.
// Virtual memory is physical memory plus swap; the load is the share of
// physical memory in use, in per cent.
struct TMemoryStatus {
  std::uint64_t TotalPhysical = 0;
  std::uint64_t AvailablePhysical = 0;
  std::uint64_t TotalVirtual = 0;
  std::uint64_t AvailableVirtual = 0;
  std::uint32_t MemoryLoad = 0;
};
TMemoryStatus MemoryStatus();

// Bytes the program's heap has handed out and not taken back.
std::uint64_t HeapBytesAllocated();

} // namespace platform
