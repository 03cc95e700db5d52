// "average 3D-filter": a moving box average of a 3D data file (parallel
// lines one after the other, a line being a run of traces with the same
// ensemble number) over samples, traces of a line and lines. The mean is
// taken over the cells of the box that lie inside the volume of ns samples,
// M trace positions (the longest line) and L lines; positions a shorter line
// does not have count as zeros.
#pragma once
#include "processing/RoutineTable.h"

#include <cstdint>

// The cells c + Lo .. c + Hi of a box of `length` around c: an even length
// has one more cell after the centre than before it. Lo > Hi is a box
// without cells (a length between 1.5 and 2 rounds to 2 but reaches none).
struct TBoxReach {
  std::int32_t Lo = 0, Hi = 0;
};
TBoxReach AverageBoxReach(float length);

// Filter values 1..3: box length in samples, traces and lines (below 1: 1).
void Average3DFilter(TTwoDStepArgs& args);

void AddAverage3DFilterRoutines(TTwoDRoutineTable& table);
