// "prestack migration": a profile whose traces carry their own shot and
// receiver coordinates (shot gathers, constant-offset profiles, borehole
// lines) is summed into a migrated section on a regular trace grid, in depth
// or in two-way time: every input trace contributes to every image point its
// sample at the time shot -> image point -> receiver along straight rays, with
// a constant velocity or the velocities of the 2D model. The input is read
// (and differentiated for the Kirchhoff weighting) once and kept in memory.
#pragma once
#include "processing/RoutineTable.h"

#include <cstdint>
#include <vector>

// Shot and receiver coordinates of one input trace.
struct TPrestackTrace {
  std::int32_t Ensemble = 0;
  double ShotX = 0, ShotY = 0, ShotZ = 0;
  double ReceiverX = 0, ReceiverY = 0, ReceiverZ = 0;
};

// Where shots and receivers lie, from the coordinates of the traces: along
// the profile's x axis, or along depth (z, or y where y varies) as in a
// borehole. Identified is false when both the y and the z coordinates of the
// shot/receiver lines vary.
struct TPrestackGeometry {
  bool Identified = true;
  bool ShotsAlongDepth = false, ReceiversAlongDepth = false;
  // Positions along each trace's own line, from index 1.
  std::vector<double> Shot, Receiver;
  double XMin = 0, XMax = 0;
  double ShotStart = 0, ReceiverStart = 0;
  double FirstShotX = 0, FirstReceiverX = 0;
};

// traces[1..n] (index 0 unused). A constant-offset profile (dataType 0)
// first gets its shot and receiver x at spacing / 2 either side of each
// trace position start + (k - 1) * increment.
TPrestackGeometry ClassifyPrestackGeometry(std::vector<TPrestackTrace>& traces, std::int32_t dataType,
                                           double profileStart, double traceIncrement, double spacing);

// The step routine (standard step arguments).
void PrestackMigration(TTwoDStepArgs& args);

void AddPrestackMigrationRoutines(TTwoDRoutineTable& table);
