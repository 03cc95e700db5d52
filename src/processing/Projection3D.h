// "3D-project/reconstr.": a two-valued reconstruction of the strong,
// laterally continuous events of a 3D volume. The volume is divided into
// cells a number of wavelengths (x, y) and periods (time) of the nominal
// frequency wide; in each cell the energy summed along time and the
// envelope summed along x and along y are tested against thresholds from
// global means, and the samples where all tests pass become 0.8 times the
// largest absolute amplitude, all others 0.
#pragma once
#include "model/ProcessingStatus.h"
#include "processing/RoutineTable.h"

#include <cstdint>
#include <functional>
#include <vector>

struct TProjectionSettings {
  std::int32_t CellSize = 0;   // in wavelengths / periods
  std::int32_t Directions = 0; // 0 "all", 1 "x,y", 2 "x,time", 3 "y,time"
  float Frequency = 0, Velocity = 0, K1 = 0, K2 = 0;
};

struct TProjectionCells {
  std::int32_t Cx = 10, Cy = 10, Ct = 10;
};

// The cell edges in traces, lines and samples for the header's increments
// and units: at least 10, 1 along the direction the choice leaves out, at
// most the volume.
TProjectionCells ProjectionCellSizes(const TProjectionSettings& s, std::int32_t nx, std::int32_t ny,
                                     std::int32_t ns);

// The starts (from 1) of the blocks of c along n: 1, 1 + c, ..., and n - c + 1
// when the regular blocks leave a rest.
std::vector<std::int32_t> ProjectionBlockStarts(std::int32_t n, std::int32_t c);

// v: the volume as traces, sample t of position x and line y (all from 0)
// at (x ny + y) ns + t; replaced by the reconstruction. False when stopped
// (Cancel at a progress point); v is then unspecified.
bool ReconstructProjection(std::vector<float>& v, std::int32_t nx, std::int32_t ny, std::int32_t ns,
                           const TProjectionSettings& s, TStatusMemo& memo, bool& stop);

// The step on a 3D data file (option 1 the cell size, option 2 the
// directions, filter values f, v, k1, k2).
void Project3DReconstruct(TTwoDStepArgs& args);

// The step on a 16-bit volume in memory: trace(x, y) (from 1) gives the
// samples [1..ns] of position x and line y, or of position y and line x
// with flip. The result is written back rounded; after Cancel or a refusal
// the volume is as it was. False when nothing was written.
bool Project3DReconstructInMemory(const std::function<std::int16_t*(std::int32_t, std::int32_t)>& trace,
                                  std::int32_t nx, std::int32_t ny, std::int32_t ns, bool flip,
                                  const TProjectionSettings& s, TStatusMemo& memo, bool& stop);

void AddProjection3DRoutines(TTwoDRoutineTable& table);
