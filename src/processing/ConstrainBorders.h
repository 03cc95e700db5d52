// "constrain borders": every sample that is exactly 0 zeroes the samples
// within a margin of traces and samples around it, so each data area loses
// a margin along its zero-filled borders.
#pragma once
#include "processing/RoutineTable.h"

void ConstrainBorders(TTwoDStepArgs& args);

void AddConstrainBordersRoutines(TTwoDRoutineTable& table);
