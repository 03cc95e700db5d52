// "correct 3Dtopography": a static correction of a profile or 3D data file
// by its topography. Each trace is delayed by the two-way time, at a given
// velocity, between the mean elevation of its shot and receiver points and
// the highest point (altitudes) or from the shallowest depth (depths); the
// traces are lengthened so that no data are lost. The elevations come from
// a topography file of x y z points (nearest point of each quadrant,
// inverse-distance weights) or from the trace headers.
#pragma once
#include "processing/RoutineTable.h"

// Options: 1 trace-header shot/receiver x, y; 2 elevations from the trace
// headers; 3 squared-distance weights; 4 depths; 5 (StepOption5) project on
// the x- or y-axis; 7 no time shift; 8 manual z-reference (filter value 3).
// Filter values: x- and y-reference subtracted from the points, z-reference,
// velocity.
void Correct3DTopography(TTwoDStepArgs& args);

void AddTopography3DRoutines(TTwoDRoutineTable& table);
