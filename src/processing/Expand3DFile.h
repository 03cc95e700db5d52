// "expand 3D-file": a 3D data file refined by integer factors along its
// lines (filter value 1) and across them (filter value 2); the new traces
// and lines are linear interpolations of their known neighbours. Positions
// beyond the end of a short line are 0 and lines are interpolated towards
// them.
#pragma once
#include "processing/RoutineTable.h"

// Options and filter values as passed are recorded; the factors are filter
// values 1 and 2 of the current step, raised to at least 1 there.
void Expand3DFile(TTwoDStepArgs& args);

void AddExpand3DFileRoutines(TTwoDRoutineTable& table);
