// Physical memory and the rule that a large work array may take at most
// 80 % of it.
#pragma once
#include <cstdint>

namespace platform {

std::uint64_t PhysicalMemoryBytes();
// True when an allocation of `bytes` stays within 80 % of physical memory.
bool FitsInPhysicalMemory(std::uint64_t bytes);

} // namespace platform
