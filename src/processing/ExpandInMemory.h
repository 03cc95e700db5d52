// "expand" with filter value 3 = 1: a profile refined by integer factors in
// trace and sample direction, the new cells filled by inverse-distance
// weights of the known cells around them; cells of exactly 0 count as
// missing and are filled the same way.
#pragma once
#include "processing/RoutineTable.h"

// Options and filter values as passed are recorded; the factors are filter
// values 1 and 2 of the current step, raised to at least 1 there.
void ExpandTracesInMemory(TTwoDStepArgs& args);
