// "fk migration (Stolt)" and "3D-fk migration": constant-velocity
// frequency-wavenumber migration of a zero-offset profile (whole, or one
// ensemble after the other) and of a 3D data file in one 3D transform,
// optionally weighted by its 3D semblance section. Both need a profile that
// starts at time 0 and a positive velocity (filter value 2).
#pragma once
#include "processing/RoutineTable.h"

// 2D: option 1 = 1 migrates each ensemble apart; filter value 1 the
// scaling factor of the transform's time axis; filter values 3 and 4 the
// time window whose samples the migrated ones replace.
void StoltMigration(TTwoDStepArgs& args);
// 3D: option 2 = 1 weights the result by the "3D-semblance" section of
// filter values 2 (velocity), 3 (width) and 4 (envelope frequency); options
// 3 and 4 become 1 and the time-sample count of the transform.
void StoltMigration3D(TTwoDStepArgs& args);

void AddStoltMigrationRoutines(TTwoDRoutineTable& table);
