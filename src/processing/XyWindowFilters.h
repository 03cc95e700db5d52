// The two-dimensional window filters of a profile section: mean, median,
// the median high pass of "subtracting average" (option 1 = 2), and the
// grey-scale dilation and erosion on magnitudes. A window of neighbouring
// traces and samples slides over the section; only rows between the start
// and the end time are filtered.
#pragma once
#include "processing/RoutineTable.h"

#include <cstdint>

// The step routine of "average xy-filter", "median xy-filter", "dilation
// xy-filter", "erosion xy-filter" and "subtracting average" with option 1 =
// 2. "sharpen edges xy" has no rule yet and is refused without output.
void XyFilter2D(TTwoDStepArgs& args);

// Structuring element of dilation and erosion for option 1 (the dialog's
// item index): window half extent and the city-block radius of its cells;
// LineMode for "3*3 disk/li.".
struct TStructuringElement {
  std::int32_t HalfExtent = 0;
  std::int32_t Radius = 1;
  bool LineMode = false;
};
TStructuringElement StructuringElementOf(std::int32_t option);

void AddXyWindowFilterRoutines(TTwoDRoutineTable& table);
