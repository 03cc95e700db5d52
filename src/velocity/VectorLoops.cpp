/*
 * Takes the AVX2 loops only where the build includes them, the processor reports them and the
 * switch permits them.
 */
#include "velocity/VectorLoops.h"

#include <atomic>

namespace {

std::atomic<bool> gAllowed{true};

bool ProcessorHasAvx2() {
#if KORVEX_VELOCITY_AVX2
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
#else
  return false;
#endif
}

} // namespace

bool VelocityAvx2Loops() { return gAllowed && ProcessorHasAvx2(); }

void AllowVelocityAvx2Loops(bool allow) { gAllowed = allow; }
