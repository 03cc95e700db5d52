// The files of a network ray-tracing run: the control file NET.DAT, the
// source file <out>.NSO and the receiver file <out>.NRE that the network
// tracer reads, and the conversion of its ray output <out>.NRA into the
// binary pick file LINEDATA/<out>.PCK. Depth comes before x in every
// coordinate group; reals are written in 12 characters with 2 decimals.
#pragma once
#include "model/PickSets.h"
#include "model/TomographyParameters.h"

#include <cstdint>
#include <string>
#include <vector>

inline constexpr int kMaxNetworkReceivers = 10000;

struct TNetworkFileNames {
  std::string Control, Source, Receivers, Rays, VelocityRaster, SecondRaster, TravelTimes, PickFile;
};
// The names of a run for output name out and the ray record's model name
// (velocityCopy: the .FDP1 velocity copy of a permittivity raster).
TNetworkFileNames NetworkFileNames(const TRayParameterRecord& ray, bool velocityCopy);

// Each writer shows "error during writing file " + name and sets failed
// when its file cannot be written.
void WriteNetworkRaytracingControlFile(const TNetworkFileNames& names, const std::string& extraFile,
                                       const TRayParameterRecord& ray, bool threeD, bool& failed);
// sourceTable[c] (c = 1..Nx+1): rows above the surface in column c.
void WriteNetworkSourceFile(const std::string& sourceFile, const TRayParameterRecord& ray, bool threeD,
                            const std::vector<std::int32_t>& sourceTable, bool& failed);
// dataPicks are used in 3D with the ray output "data traveltimes". An
// OutputStep below 1 is stored as 1.
void WriteNetworkReceiverFile(const std::string& receiverFile, TRayParameterRecord& ray, bool threeD,
                              bool dataTravelTimes, const std::vector<std::int32_t>& receiverTable,
                              const TotalLineGraphRecord& dataPicks, std::int32_t dataPickCount, bool& failed);

// Reads the ray output and writes the pick file (145-byte header, 84-byte
// picks): one pick per ray block, from the block's first line. waveCode
// chooses "ns" (below 10) or "ms"; secondCoordinate 0 puts 2D depths into
// the y fields, 1 into the z fields. False (no pick file) when the ray
// output cannot be read or the pick file cannot be written.
bool ConvertNetworkTraveltimesToPickFile(const std::string& rayOutputFile, const std::string& pickFile, bool twoD,
                                         const TRayParameterRecord& ray, const std::vector<std::int32_t>& sourceTable,
                                         std::int32_t shotNumber, std::int32_t secondCoordinate,
                                         std::int32_t waveCode);

// The velocity copy of an electromagnetic permittivity raster for the
// network tracer: every value eps of rasterFile ((nx + 1) columns of
// (nz + 1) values, slices 0..ny) becomes 1000 x 0.3 / sqrt(eps) (distance
// units per microsecond) in velocityFile, fields of 12 with 4 decimals
// (8 with 2 when narrow). converted is false, and nothing is written, when a
// value exceeds 30 or is not above 0 (no permittivity), or the raster cannot
// be read; false is returned only when the copy could not be written.
bool ConvertPermittivityRaster(const std::string& rasterFile, const std::string& velocityFile, std::int32_t nx,
                               std::int32_t nz, std::int32_t ny, bool narrow, bool& converted);
