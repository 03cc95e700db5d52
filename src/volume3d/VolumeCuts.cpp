/*
 * Widens the 16-bit samples of one plane into the caller's 32-bit array, clipped to the room that
 * rowStride and maxColumns describe. Elements beyond the returned size are not written and keep
 * their old content.
 */
#include "volume3d/VolumeCuts.h"

#include <algorithm>

TVolumeCutSize TakeVolumeCut(const T3DSmallIntArray& v, TVolumeCutKind kind, std::int32_t at, std::int32_t* cut,
                             std::int32_t rowStride, std::int32_t maxColumns) {
  TVolumeCutSize size;
  if (v.Empty() || cut == nullptr || rowStride < 1 || maxColumns < 1) return size;
  const std::int32_t n1 = v.N1(), n2 = v.N2(), ns = v.Ns();
  switch (kind) {
  case TVolumeCutKind::AcrossFirstIndex:
  case TVolumeCutKind::AcrossSecondIndex: {
    const bool first = kind == TVolumeCutKind::AcrossFirstIndex;
    if (at < 1 || at > (first ? n1 : n2)) return size;
    size.Columns = std::min(first ? n2 : n1, maxColumns);
    size.Rows = std::min(ns, rowStride);
    for (std::int32_t u = 1; u <= size.Columns; ++u) {
      // Samples begin at element 1 of a trace but at element 0 of a cut column, so the source is
      // shifted by one.
      const std::int16_t* trace = first ? v.Trace(at, u) : v.Trace(u, at);
      std::copy(trace + 1, trace + 1 + size.Rows, cut + static_cast<std::size_t>(u - 1) * rowStride);
    }
    break;
  }
  case TVolumeCutKind::AtSample: {
    if (at < 1 || at > ns) return size;
    size.Columns = std::min(n1, maxColumns);
    size.Rows = std::min(n2, rowStride);
    // Element 0 is stored too: with ns = 512, the same sample of the next trace is 513 elements
    // on.
    const std::size_t traceLength = static_cast<std::size_t>(ns) + 1;
    for (std::int32_t u = 1; u <= size.Columns; ++u) {
      const std::int16_t* p = v.Trace(u, 1) + at;
      std::int32_t* out = cut + static_cast<std::size_t>(u - 1) * rowStride;
      for (std::int32_t k = 0; k < size.Rows; ++k, p += traceLength) out[k] = *p;
    }
    break;
  }
  }
  return size;
}
