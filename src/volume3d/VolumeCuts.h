// One cut of a 16-bit volume into a cut array, column after column: across
// the first index (columns are the traces of the second index, rows their
// samples), across the second index (columns the traces of the first
// index), or at one sample (columns the first index, rows the second).
// Traces are taken as runs of memory; the sample cut steps from trace to
// trace by the trace length.
#pragma once
#include "volume3d/Volume3DArray.h"

#include <cstdint>

enum class TVolumeCutKind { AcrossFirstIndex, AcrossSecondIndex, AtSample };

// Column u, row k of the cut goes to cut[(u - 1) * rowStride + k - 1], for at
// most maxColumns columns and rowStride rows. Returns the columns and rows
// written (0, 0 when at lies outside the volume).
struct TVolumeCutSize {
  std::int32_t Columns = 0, Rows = 0;
};
TVolumeCutSize TakeVolumeCut(const T3DSmallIntArray& volume, TVolumeCutKind kind, std::int32_t at,
                             std::int32_t* cut, std::int32_t rowStride, std::int32_t maxColumns);
