// "correct 3Dtopography": a static correction of a profile or 3D data file
// by its topography. Each trace is delayed by the two-way time, at a given
// velocity, between the mean elevation of its shot and receiver points and
// the highest point (altitudes) or from the shallowest depth (depths); the
// traces are lengthened so that no data are lost. The elevations come from
// a topography file of x y z points (nearest point of each quadrant,
// inverse-distance weights) or from the trace headers.
#pragma once
#include "processing/RoutineTable.h"

#include <functional>
#include <string>

// Options: 1 trace-header shot/receiver x, y; 2 elevations from the trace
// headers; 3 squared-distance weights; 4 depths; 5 (StepOption5) project on
// the x- or y-axis (the line's traces get the positions of their file
// header, the elevations along the axis and distances along their path);
// 6 (StepOption6) after it traces at equal distances; 7 no time shift;
// 8 manual z-reference (filter value 3).
// Filter values: x- and y-reference subtracted from the points, z-reference,
// velocity.
void Correct3DTopography(TTwoDStepArgs& args);

// The trace-header services the projection onto the axis (option 5) runs
// on its temporary profile, installed at start-up by the geometry layer;
// unset, the projection is refused with its message.
struct TTopographyProjectionHooks {
  // A named operation on the trace headers of a whole profile whose
  // parameter file is loaded; distanceOffset is the first distance of
  // "calculate distancies".
  std::function<void(const std::string& dataFile, const std::string& operation, double distanceOffset,
                     bool& failed)>
      HeaderOperation;
  // The x z pairs of a text file into the shot and receiver elevations of
  // the traces, at their trace-header x.
  std::function<void(const std::string& dataFile, const std::string& topographyFile, bool& failed)>
      ImportElevations;
};
inline TTopographyProjectionHooks TopographyProjectionHooks;

void AddTopography3DRoutines(TTwoDRoutineTable& table);
