// Polarisation of three-component data: angle and linearity of the
// particle motion of an ensemble (components 1, 2, 3 in consecutive traces)
// in a short time window, in the plane chosen in the 2D window's
// 3-component panel, and the covariance routines behind it.
#pragma once
#include "platform/BinaryFile.h"

#include <cstdint>
#include <span>
#include <string>

// Angle (degrees, 0..360) and linearity (percent) of the two components of
// the chosen plane over first..last; angle 0 when the principal axis has no
// part along the second component. Returns the azimuth in radians.
void ComputePolarization2C(std::span<const float> x, std::span<const float> y, std::int32_t first,
                           float& azimuth, float& degree, std::int32_t last);

// AngleOut[s] and LinearityOut[s], s = 1..SamplesPerTrace, for the ensemble
// of trace TraceNumber (component Component) of the data file. With
// KeepOpen the caller has DataFile open and its header read; its position
// is restored afterwards. Force computes also for the component outside the
// plane.
void ComputeThreeComponentPolarization(const std::string& FileName, platform::TBinaryFile& DataFile,
                                       bool KeepOpen, float& WindowTime, std::int32_t TraceNumber,
                                       std::int32_t Unused1, std::int32_t Unused2, std::int32_t Component,
                                       std::span<float> AngleOut, std::span<float> LinearityOut, bool Force);

// The variant for a dipole antenna plus two frame antennas.
void ComputeDipoleFramePolarization(std::int32_t SampleCount, std::int32_t WindowLength,
                                    std::int32_t NegateSecond, std::span<const float> Comp1,
                                    std::span<const float> Comp2, std::span<const float> Comp3,
                                    float AngleOffset, std::span<float> LinearityOut,
                                    std::span<float> AngleOut);
