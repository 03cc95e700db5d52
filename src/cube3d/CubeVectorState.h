// The processor's vector state before a long loop of this program's own
// code. The program is built for the baseline x86-64 instruction set, so
// its loops use the legacy SSE encoding; some library code (Qt's image
// fills among it) leaves the upper halves of the AVX registers in use
// without clearing them. On processors that track that state, every SSE
// instruction that follows then carries a false dependency on the upper
// halves, and a plain loop over the samples runs two to three times slower
// until something clears them. A thread inherits the state, so a worker
// clears it too. Without AVX there is nothing to clear.
#pragma once

#if defined(__x86_64__) || defined(__i386__)
namespace cube_vector_state_detail {
[[gnu::target("avx")]] inline void ZeroUpperHalves() { __builtin_ia32_vzeroupper(); }
inline bool HasAvx() {
  static const bool has = __builtin_cpu_supports("avx");
  return has;
}
} // namespace cube_vector_state_detail

inline void ClearUpperVectorState() {
  if (cube_vector_state_detail::HasAvx()) cube_vector_state_detail::ZeroUpperHalves();
}
#else
inline void ClearUpperVectorState() {}
#endif
