// One cut of a 3D volume built into the cut buffer before it is drawn:
// neighbouring cuts averaged in integers, the amplitude statistics of the
// automatic scaling, and the shift of cuts along the measured lines by the
// shift table (or the automatic shift of the second file).
#pragma once
#include "analysis3d/View3DState.h"
#include "volume3d/CutBufferFilters.h"
#include "volume3d/Volume3DArray.h"

#include <array>
#include <cstdint>

// Sums volume samples of the cuts cut - smoothing div 2 .. cut + smoothing
// div 2 that lie in 1..cutCount into buffer[h][v] (h across, v down) and
// divides by their count, truncating toward zero: x-cuts volume[c][h][v],
// y-cuts volume[h][c][v], slices volume[h][v][c].
void Build3DCut(const T3DSmallIntArray& volume, T3DCutKind kind, std::int32_t cut, std::int32_t smoothing,
                std::int32_t cutCount, std::int32_t width, std::int32_t height, TCutBufferGlobals& buffer);

struct T3DCutStatistics {
  double MeanAbs = 0, Min = 0, Max = 0;
};
T3DCutStatistics Gather3DCutStatistics(TCutBufferGlobals& buffer, std::int32_t width, std::int32_t height);

// The automatic scale of a cut: the range made symmetric when asked, zero
// level in its middle and plot scale 2048 / (zero level - min); a constant
// cut leaves the scale (returns false).
bool AutoScale3DCut(T3DCutStatistics statistics, bool symmetric, float& zeroLevel, float& plotScale);

struct TShift3DCutRecord {
  std::int32_t StartCut = 0, EndCut = 0;
  double ShiftRange = 0;
  // 1 every cut of the range, 0 every second one from StartCut.
  std::int32_t ShiftMode = 0;
};
using TShift3DCutTable = std::array<TShift3DCutRecord, 101>; // entries 1..100

// Points cut k moves by: round(ShiftRange / traceIncrement) of the first
// entry that holds k; 0 without one, or for an increment of 0.
std::int32_t Shift3DCutPoints(const TShift3DCutTable& table, std::int32_t k, double traceIncrement);

// values[1..n] (at stride `stride` from `first`) moved by s points, the
// vacated ones 0.
void Shift3DLine(std::int32_t* first, std::ptrdiff_t stride, std::int32_t n, std::int32_t s);

// The shift of the built cut: cuts along the measured lines (y-cuts of X
// lines, x-cuts of Y lines) along their horizontal axis by the cut number;
// time slices of X/Y lines row by row, of Y/X lines column by column.
void Apply3DCutShift(TCutBufferGlobals& buffer, T3DCutKind kind, std::int32_t cut, std::int32_t width,
                     std::int32_t height, const TShift3DCutTable& table, double traceIncrement);
