// "running average" and "subtracting average": the mean of a window of
// neighbouring traces replaces each trace, or is subtracted from it (or a
// slower mean of it is), inside a time window.
#pragma once
#include "processing/RoutineTable.h"

// Also "subtracting average" with option 1 other than 2 (the median form is
// the xy filter's).
void RunningAverageFilter2D(TTwoDStepArgs& args);

void AddRunningAverageRoutines(TTwoDRoutineTable& table);
