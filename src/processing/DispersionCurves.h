// "dispersion curve": a shot record (traces at increasing offsets) turned
// into a dispersion image whose traces are frequencies and whose samples are
// phase velocities (read from the fk spectrum of the record) or slownesses
// (phase-shift stacking of the trace spectra). Filter values 1..4: min. and
// max. phase velocity, velocity increment (in the velocity unit), max.
// frequency. A velocity range that is not positive, or empty, is refused
// before any file is made.
#pragma once
#include "processing/RoutineTable.h"

void DispersionCurveFk(TTwoDStepArgs& args);
// Option 5 = 1 titles the y axis as slowness, other values as phase
// velocity; the samples are slownesses from 1/vmax to 1/vmin either way.
void DispersionCurvePhaseShift(TTwoDStepArgs& args);

void AddDispersionCurveRoutines(TTwoDRoutineTable& table);
