// "3D-diffraction stack", "3D-Kirchh. migration" and "3D-Kirchh. 2D-vel.":
// summation of a 3D data file (parallel lines one after the other, a line
// being a run of traces with one ensemble number) along 3D diffraction
// hyperboloids over a rectangle of neighbouring traces and lines, or over
// the cross of the inline and crossline through the output trace. The
// Kirchhoff summation works on time-differentiated traces weighted with the
// cosine of the emergence angle and divides by the square root of the fold;
// the diffraction summation adds the traces as recorded and takes 2 / fold.
// Outside the time window the output is the input trace.
#pragma once
#include "processing/RoutineTable.h"

#include <cstdint>

// Limits of the volume in each direction.
inline constexpr std::int32_t kMigration3DMaxPoints = 2048;

// args.Mode: 1 for the diffraction summation, 0 for Kirchhoff.
void Migration3D(TTwoDStepArgs& args);

// Only the lines an output line needs are held (a ring around it); tests
// hold the whole volume instead to show both give the same bytes.
struct TMigration3DHooks {
  bool WholeVolume = false;
};
inline TMigration3DHooks Migration3DHooks;

void AddMigration3DRoutines(TTwoDRoutineTable& table);
