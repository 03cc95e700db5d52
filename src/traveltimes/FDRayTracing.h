// What a computed travel-time raster gives: the rays traced back from the
// receivers to the source, the computed picks as a pick file, the rays as
// a text ray file (.NRA), the joining of the two ray files of a reflection,
// and the accumulation of times into a wavefront raster.
//
// The rays are held in TRayPaths (FDTraveltimes.h).
#pragma once
#include "traveltimes/FDTraveltimes.h"

#include <cstdint>
#include <string>
#include <vector>

// The raster geometry and point list the outputs work on.
struct TRayTraceContext {
  const TFDRaster* Times = nullptr;
  const std::vector<std::int32_t>* Columns = nullptr; // IX, 1-based
  const std::vector<std::int32_t>* Rows = nullptr;    // IZ, 1-based
  std::int32_t PointCount = 0;                        // source + receivers
  double XMin = 0, ZMin = 0, Dx = 1;
  bool Lengths = false; // per ray point lengths (tomography modes)
};


// Steepest descent over the 8 neighbours on the raster points.
void TraceGridRays(const TRayTraceContext& ctx, TRayPaths& rays);
// Descent with a real position that follows the local plane of the times.
void TraceExactRays(const TRayTraceContext& ctx, TRayPaths& rays);
// Averages every inner ray entry with its neighbours.
void SmoothRayPaths(const TRayTraceContext& ctx, TRayPaths& rays);

struct TComputedPickOptions {
  std::int32_t OutputStep = 1;
  std::int32_t DepthIntoZ = 0;
  std::int32_t PassShot = 0;
  std::int32_t ShotNumber = 0;
  double ReceiverXStart = 0, ReceiverZStart = 0, ReceiverXEnd = 0, ReceiverZEnd = 0;
  std::string DistanceDimension = "METER";
  std::string TimeDimension = "ns";
};
// The bytes of the computed pick file: 145-byte header and one 84-byte
// record per receiver taken with OutputStep.
std::string ComputedPickFileBytes(const TRayTraceContext& ctx, const TComputedPickOptions& o);
// Writes them; "error during opening pick file " + name and false when the
// file cannot be written.
bool WriteComputedPickFile(const std::string& name, const TRayTraceContext& ctx, const TComputedPickOptions& o);

// The lines of the ray file: "/" first, each ray's point lines (every
// discretisation-th entry whose time decreases) and "/", then two "/".
std::vector<std::string> RayFileLines(const TRayTraceContext& ctx, const TRayPaths& rays, std::int32_t outputStep,
                                      std::int32_t discretisation);
// A point line: depth, x, "    0.000000" and time.
std::string RayFilePointLine(double z, double x, double t);
// Writes the lines; "error during writing file " + name and false on failure.
bool WriteRayFile(const std::string& name, const std::vector<std::string>& lines);

// The ray file of a reflection shot from the first-pass rays (dummy01) and
// the second-pass rays (dummy02): each second-pass ray continued by the
// first-pass ray from the line where they meet. passKind 4 copies dummy01.
// False, writing nothing, when an input cannot be read; false with
// "error during writing file " + result when the result cannot be written.
bool MergeReflectionRayFiles(const std::string& first, const std::string& second, const std::string& result,
                             std::int32_t passKind);

// Every reached raster point: wavefront[i][k] := T + offset where smaller,
// or where the wavefront is still 0.
void AccumulateWavefrontTimes(const TFDRaster& times, float offset, TFDRaster& wavefront);
