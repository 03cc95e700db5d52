// Travel-time tomography on a 2D raster: straight rays, and from a chosen
// iteration curved rays from the first-arrival times (FDTraveltimes.h),
// chi-square iterations with accepted and rejected steps, change limits per
// model class, beam back-projection, fill and smoothing, six stop criteria,
// and the results of TomographyFiles.h. The 3D form (straight rays only)
// is RunTomography3D.
#pragma once
#include "model/TomographyParameters.h"
#include "traveltimes/TomographyFiles.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Everything a run needs beyond the two records.
struct TTomographyRunContext {
  TTomographyParameterRecord* Parameters = nullptr; // scaled in place
  TRayParameterRecord* RayParameters = nullptr;     // scaled and filled in place
  std::int32_t ShotNumber = 1;
  // Per column (1-based) the top cell of the start raster: cells with
  // iz <= SurfaceRows[ix] lie above the surface.
  std::vector<std::int32_t> SurfaceRows;
  float WavefrontOffset = 0;
  bool FirstWavefront = true;
  std::int32_t DepthIntoZ = 1; // 0: the y columns are the depth
  std::string DataFileName;
  double ModelXOrigin = 0;
  bool Topography = false;
  // The modelling window's final-model field: ROHDATA/<field>.DAT.
  std::string FinalModelField;
  std::string DistanceUnit = "METER";
  std::string ModelDistanceUnit = "m";
  // The modelling window's memo and the image window.
  std::function<void(const std::string&)> AddMemoLine;
  std::function<void(const std::string& dataFile)> ShowProfile;
  // Bytes a run may take; 0 for the physical memory.
  std::uint64_t MemoryLimit = 0;
  // When given, the seconds of every iteration's rays and update (the
  // benchmarks' measure).
  std::vector<double>* IterationSeconds = nullptr;
  // The worker pool of the caller: ForEach runs item(index) for index
  // 0..items-1 on up to Workers threads and returns when all are done.
  // The iterations trace blocks of rays (curved: of shots) through it and
  // add their contributions in data order on the run's thread, so the
  // results are the same bytes for any worker count. Without it everything
  // runs on the run's thread.
  std::int32_t Workers = 1;
  std::function<void(std::int32_t items, const std::function<void(std::int32_t index)>& item)> ForEach;
};

// The run; error set when a file cannot be opened, the start model is
// invalid, memory is short, and when it is broken off before a second
// iteration ended.
void RunTomography(TTomographyRunContext& c, bool& error);
void RunTomography3D(TTomographyRunContext& c, bool& error);

// --- building blocks shared by 2D and 3D and open to checks ---

struct TRayCell {
  std::int32_t ix = 0, iy = 1, iz = 0;
  float length = 0;
};
// The cells of the straight ray from source to receiver (real raster
// coordinates, 1-based) in path order, each with the length of the ray
// inside it in length units (raster coordinates times dx). y is used when
// threeD.
void TraceStraightRay(double sx, double sy, double sz, double rx, double ry, double rz, double dx, std::int32_t nx,
                      std::int32_t ny, std::int32_t nz, bool threeD, std::vector<TRayCell>& cells);

// What an accepted or rejected step does to one cell (p the change limit in
// percent, p < 0 fixed).
struct TSlownessLimits {
  double SMin = 0, SMax = 0;
};
double LimitSlowness(double s, double reference, double p, const TSlownessLimits& g);

// Elapsed seconds of a run (steady clock).
double TomographyElapsedSeconds(std::int64_t startTicks);
std::int64_t TomographyClockTicks();

// Need of memory in bytes, and the limit (physical memory).
std::uint64_t TomographyPhysicalMemory();
