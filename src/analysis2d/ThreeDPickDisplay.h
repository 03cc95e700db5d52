// 3D picks in the 2D window: picks set on several parallel lines carry the
// receiver coordinates of their trace, and every shown line displays the
// picks that lie near it, at the distance their coordinates have along that
// line. The pick set itself keeps its distances; only the line each pick
// was last seen on is noted in it.
#pragma once
#include <cstdint>

// The bin choices of the pick panel's 3D-pick box: "bin calculation" (0
// "approximate", 1 "exact") and its two bin factors.
struct TThreeDPickBins {
  std::int32_t Calculation = 0;
  std::int32_t Approximate = 10;
  std::int32_t Exact = 1;
};
inline TThreeDPickBins ThreeDPickBins;

// Picks first..last of the actual picks into every shown box (with
// restoreFirst each box is restored from its work copy first). Binning by
// "bin calculation": "approximate" keeps the picks within the bin factor
// times the trace spacing of line 1 from a line; "exact" those within half
// the exact bin factor of a trace of that line. Without restoreFirst the
// exact binning draws only into the box of window, without a bin test.
void DrawThreeDPicks(std::int32_t first, std::int32_t last, bool restoreFirst, int window);

// The whole set after a replot, when "3D-picks" is checked and the pick
// mode shows picks.
void DrawThreeDPicksAfterReplot();
