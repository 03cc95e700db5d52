// FNV-1a (64 bits) over bytes as they lie in memory: the digest by which a
// test holds a result to every bit of an earlier run's. A digest over
// several pieces passes the one before as the start.
#pragma once
#include <cstddef>
#include <cstdint>

namespace testsupport {

inline constexpr std::uint64_t kFnv1aStart = 1469598103934665603ull;

inline std::uint64_t Fnv1a(const void* data, std::size_t size, std::uint64_t h = kFnv1aStart) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i)
    h = (h ^ bytes[i]) * 1099511628211ull;
  return h;
}

} // namespace testsupport
