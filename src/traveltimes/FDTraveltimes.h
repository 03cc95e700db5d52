// First-arrival travel times from one source to every point of a square
// raster over the 2D model: the expanding-square finite-difference scheme
// with point slownesses ("FD-Vidale"), or, with Podvin set, its variant with
// cell slownesses and head waves. The same call traces the rays back from
// the receivers and writes the computed picks and the ray file
// (FDRayTracing.h).
//
// Raster geometry: NX = Nx + 1 points in x, NZ = Nz + 1 in z, spacing
// RasterIncrement in both, point (i, k), i = 1..NX, k = 1..NZ, at
// x = XMin + (i - 1) dx, z = ZMin + (k - 1) dx, with a border of one point
// on each side: every raster holds (NX + 2) columns of (NZ + 2) values.
#pragma once
#include "model/PickSets.h"
#include "model/TomographyParameters.h"

#include <cstdint>
#include <string>
#include <vector>

inline constexpr double kUnreachedTime = 999999.0;
inline constexpr float kNoVelocitySlowness = 100000.0f;
inline constexpr std::int32_t kMaxRasterPointList = 50000;

// Ray paths per point (1-based): entry 1 the receiver, entry k the k-th
// step towards the source, 2 (NX + NZ) entries; the first entry with a
// column or row 0 ends the path. Lengths in raster increments: per ray
// point and the total per point (tomography modes only).
struct TRayPaths {
  std::vector<std::vector<std::int32_t>> Columns, Rows;
  std::vector<std::vector<float>> PointLengths;
  std::vector<float> Lengths;
  // Sizes every array for points 1..count; false when the memory is not
  // there.
  bool Allocate(std::int32_t count, std::int32_t nx, std::int32_t nz, bool lengths);
};

// Room for count values in a raster's Values. Memory that is new comes
// untouched from the system and is asked for large pages, so that the rows
// of a raster of many megabytes, whose values lie a column apart, do not
// each cost a page-table walk; what the vector held before is dropped then.
void ReserveRasterValues(std::vector<float>& values, std::size_t count);

// A float raster with its border, [column][row], column after column.
struct TFDRaster {
  std::int32_t NX = 0, NZ = 0;
  std::vector<float> Values;
  void Resize(std::int32_t nx, std::int32_t nz, float value);
  std::size_t Index(std::int32_t i, std::int32_t k) const {
    return static_cast<std::size_t>(i) * static_cast<std::size_t>(NZ + 2) + static_cast<std::size_t>(k);
  }
  float& At(std::int32_t i, std::int32_t k) { return Values[Index(i, k)]; }
  float At(std::int32_t i, std::int32_t k) const { return Values[Index(i, k)]; }
};

// Every argument of one computation. The point lists are 1-based (entry 0
// unused): entry 1 the source, entries 2..PointCount the receivers (in a
// reflection pass the reflector points); they are copied on entry.
struct TFDTraveltimeCall {
  TRayParameterRecord* Parameters = nullptr;
  std::int32_t ShotNumber = 0;
  // Per column (index 1..NX): the row of the model surface, and the rows of
  // the chosen interface for the source and the receivers (used with
  // Topography where positive). Missing entries count as 0.
  std::vector<std::int32_t> SurfaceRows, SourceInterfaceRows, ReceiverInterfaceRows;
  // Wavefront accumulation ("wavefront-inversion"): the time added, and the
  // two rasters of the modelling window (FirstWavefront chooses).
  float WavefrontOffset = 0;
  bool FirstWavefront = true;
  TFDRaster* WavefrontRaster1 = nullptr;
  TFDRaster* WavefrontRaster2 = nullptr;
  std::int32_t DepthIntoZ = 0;
  // The time raster. Modes 1 and 2: carries the slowness on entry. Mode 0:
  // optional; when given it receives the times.
  TFDRaster* Times = nullptr;
  // Optional: a work raster for the slowness, kept by a caller that
  // computes shot after shot, so that its memory is reused; it is left
  // holding the slowness of the call.
  TFDRaster* Slowness = nullptr;
  std::vector<std::int32_t> PointColumns, PointRows;
  // Ray results (filled with CalculateRays): per point the raster columns
  // and rows of the path, and in modes 1 and 2 the lengths. Mode 0 keeps
  // its own when none is given.
  TRayPaths* Rays = nullptr;
  std::int32_t PointCount = 0;
  std::int32_t Mode = 0;
  std::int32_t PassShot = 0;
  std::int32_t PassKind = 0;
  std::int32_t FromDataTimes = 0;
  std::int32_t FirstPick = 1, LastPick = 0;
  std::int32_t DataDepthInZ = 0;
  const TotalLineGraphRecord* DataTimes = nullptr;
};

// The velocity profile of mode 5 (one trace per raster column, a sample per
// row, in the unit WaveCode says).
std::string FDVelocityFileName();

// Runs the computation; failed is set false on entry and true when the run
// stops on an error (the system's message shown; no output written after
// the failure).
void ComputeFDTraveltimes(TFDTraveltimeCall& call, bool& failed);

// The exploding reflector's two passes: every pick of the first keeps the
// earlier of its time and that of the pick of the same index of the second.
// Passes of different pick counts do not pair: false, nothing changed.
bool KeepEarlierTravelTimes(TotalLineGraphRecord& first, std::int32_t firstCount,
                            const TotalLineGraphRecord& second, std::int32_t secondCount);

// --- the building blocks, for the callers that hold their own rasters ---

// The stencils with raster increment dx (times in double precision).
double EdgeStencil(double dx, double s, double t0, double s0, double tA, double sA, double tB, double sB);
double CornerStencil(double dx, double fitLimit, double s, double tA, double sA, double tB, double sB, double t0,
                     double s0);
// False when the fit of a point source to the three times fails.
bool CircularWaveStencil(double dx, double fitLimit, double s, double tA, double tB, double t0, double& result);

// Slowness from a raster value as the FD raster files hold it: seismic
// (waveCode > 9) v * 0.001; electromagnetic a relative permittivity when
// v > 0 and (waveCode != 5 or v >= 1), else a velocity. 100000 without a
// positive velocity.
float SlownessOfRasterValue(double v, std::int32_t waveCode, double lightVelocity);

// The corner updates of the point-slowness scheme run in eight vector
// lanes where the processor has them (one AVX-512 register, or two AVX2
// registers in turn), with the same bits as the scalar stencils. lanes 0
// keeps them scalar, 4 takes AVX2 registers, 8 the widest the processor
// has; returns what is used from now on (all three ways are tested).
int SetVectorStencilLanes(int lanes);
// true: the widest lanes the processor has; false: scalar.
void SetVectorStencils(bool on);

// Copies the border values of a raster from their nearest inner values.
void CopyRasterBorder(TFDRaster& r);

// Fills T (reset to 999999 first) by the expanding square from (a, b),
// on slowness S (point slownesses, or cell slownesses with podvin).
// iterations bounds the head-wave re-sweeps of the podvin scheme.
void ExpandTravelTimes(const TFDRaster& s, TFDRaster& t, std::int32_t a, std::int32_t b, double dx, bool podvin,
                       std::int32_t iterations, double fitLimit);
// The same from an already started raster (a second pass): the source
// square is computed at (a, b) without resetting the other times.
void ExpandTravelTimesFrom(const TFDRaster& s, TFDRaster& t, std::int32_t a, std::int32_t b, double dx, bool podvin,
                           std::int32_t iterations, double fitLimit);
