// Statistical media superimposed on a model layer by the finite-difference
// raster generation: a field on the raster grid written to
// ProgramDataDirectory + "/DUMMY" + n + ".STA" (headerless records of NZ
// little-endian floats, one per grid column; in 3D y outer, x inner).
// Fluctuations are sparse random seeds smoothed by a correlation filter in
// the wavenumber domain (grid sizes powers of two); discontinuous media
// (2D only) are randomly sized patches of constant value. Without "random
// start" the generator starts from seed 0, so equal parameters give equal
// media.
#pragma once
#include "processing/FkWorkArray.h"

#include <cstdint>
#include <string>

// RandomType 0 fluctuations, 1 discontinuous; SpatialFilter 0 white, 1
// normal, 2 exponential, 3 self-similar; ValueDistribution 0 uniform, 1
// normal; Density in per cent.
void GenerateRandomMedium2D(std::int32_t NX, std::int32_t NZ, std::int32_t RandomType, float dx, float dz,
                            std::int32_t SpatialFilter, std::int32_t ValueDistribution,
                            std::int32_t FileNumber, float CorrLengthX, float CorrLengthZ, float MeanValue,
                            float Variance, float Density, bool RandomStart, bool& Failed);
// Fluctuations only; the raster generation passes its x increment as dy.
void GenerateRandomMedium3D(std::int32_t NX, std::int32_t NZ, std::int32_t NY, float dx, float dz, float dy,
                            std::int32_t RandomType, std::int32_t SpatialFilter,
                            std::int32_t ValueDistribution, std::int32_t FileNumber, float CorrLengthX,
                            float CorrLengthZ, float CorrLengthY, float MeanValue, float Variance,
                            float Density, bool RandomStart, bool& Failed);

// The file the medium of random object n is written to.
std::string RandomMediumFileName(std::int32_t FileNumber);

// The correlation filter's weight for e = |(kx·cx, kz·cz[, ky·cy])|.
double RandomFieldWeight(std::int32_t SpatialFilter, double e);
// Seed spacing F (at least 1) of a correlation area or volume in grid cells.
std::int32_t RandomSeedSpacing(double cells, float Density, bool discontinuous);
