// The time-domain summation migrations "Kirchhoff migration", "diffraction
// stack", "Kirchhoff 2D-veloc", "diffraction 2D-veloc" and "topography
// migration": every output sample inside the time window is the sum of the
// input along its diffraction hyperbola over the summation width. The
// Kirchhoff summation works on time-differentiated traces weighted with
// the cosine of the emergence angle and divides by the square root of the
// fold; the diffraction summation adds the traces as recorded and divides
// by the fold. Outside the window the output is the input trace.
#pragma once
#include "processing/RoutineTable.h"

#include <cstdint>

// args.Mode: 1 for the diffraction summation, 0 for Kirchhoff.
void KirchhoffMigration(TTwoDStepArgs& args);

// The travel-time sample index (from 1; 0 when none) of output sample i at
// time t (two-way), seen on an input trace at lateral distance dx, with
// velocity v and, for the topography migration, elevation difference de.
std::int32_t DiffractionTimeIndex(double t, double dx, double v, double de, double startTime, double dt);

void AddKirchhoffMigrationRoutines(TTwoDRoutineTable& table);
