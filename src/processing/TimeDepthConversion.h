// "timedepth conversion": a time section becomes a depth section with the
// same number of samples from the minimum to the maximum depth, each trace
// resampled at the depth of its time samples with a constant velocity or
// the 2D velocity model at the trace's position. The output's vertical unit
// is the distance unit and its axis says depth.
#pragma once
#include "processing/RoutineTable.h"

void TimeDepthConversion(TTwoDStepArgs& args);

void AddTimeDepthConversionRoutines(TTwoDRoutineTable& table);
