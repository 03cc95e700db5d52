// Qt's image fills can leave the upper halves of the AVX registers in use;
// the cube code clears them before its loops, because every SSE instruction
// after them otherwise carries a false dependency on those halves.
#include "cube3d/CubeVectorState.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#if defined(__x86_64__)
#include <cpuid.h>
#endif

namespace {

// The state components in use (XGETBV with ECX = 1), where the processor
// reports them.
std::optional<std::uint64_t> StateInUse() {
#if defined(__x86_64__)
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (!__get_cpuid(1, &a, &b, &c, &d) || !(c & bit_OSXSAVE)) return std::nullopt;
  if (!__get_cpuid_count(0xD, 1, &a, &b, &c, &d) || !(a & (1u << 2))) return std::nullopt;
  unsigned low = 0, high = 0;
  asm volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(1));
  return (std::uint64_t{high} << 32) | low;
#else
  return std::nullopt;
#endif
}

constexpr std::uint64_t kUpperHalves = 1u << 2;

} // namespace

TEST(CubeVectorState, NoUpperHalvesAreInUseAfterClearingFollowingAnImageFill) {
  if (!StateInUse() || !__builtin_cpu_supports("avx")) GTEST_SKIP() << "the processor does not report its AVX state";
  QImage image(512, 512, QImage::Format_RGB32);
  image.fill(0x123456u);
  ClearUpperVectorState();
  const std::uint64_t after = *StateInUse();
  EXPECT_EQ(after & kUpperHalves, 0u);
  EXPECT_EQ(image.pixel(511, 511) & 0xffffffu, 0x123456u);
}
