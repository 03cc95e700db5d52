// Polarisation of three-component data: angle and linearity of the
// particle motion of an ensemble (components 1, 2, 3 in consecutive traces)
// in a short time window, in the plane chosen in the 2D window's
// 3-component panel, and the covariance routines behind it.
#pragma once
#include "platform/BinaryFile.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>

// Matrices of orders 1..9 in rows and columns 1..9 (row and column 0
// unused); eigenvectors are the columns.
inline constexpr std::int32_t kMaxEigenOrder = 9;
using TEigenMatrix = std::array<std::array<float, kMaxEigenOrder + 1>, kMaxEigenOrder + 1>;
using TEigenVector = std::array<float, kMaxEigenOrder + 1>;

// Statistics over the samples start..start + n (1-based; a start below 1
// becomes 1, the end is kept within sample 65000 and the buffers). 0 for
// n < 0, a start above 65000 or an empty window; variance and covariance
// divide by the sample count.
float WindowMean(std::span<const float> values, std::int32_t start, std::int32_t n);
float WindowVariance(std::span<const float> values, std::int32_t start, std::int32_t n);
float WindowCovariance(std::span<const float> a, std::span<const float> b, std::int32_t start,
                       std::int32_t n);

// Eigenvalues and eigenvectors of the symmetric matrix (upper triangle used
// and overwritten) by the cyclic Jacobi method in single precision, at most
// 50 sweeps. Orders outside 1..9 leave both results cleared.
void JacobiEigen(TEigenMatrix& matrix, TEigenMatrix& eigenvectors, TEigenVector& eigenvalues,
                 std::int32_t& rotations, std::int32_t order);
// Eigenvalues into descending order, their eigenvector columns along.
void SortEigenDescending(TEigenMatrix& eigenvectors, TEigenVector& eigenvalues, std::int32_t order);
// Degree of polarisation from the eigenvalues l1 >= l2 >= l3: 1 for a
// straight line, 0.25 for circular motion in a plane; 0 when l1 is 0.
void PolarisationDegree(float l1, float l2, float l3, float& degree);

// Eigenvalues (descending) and principal eigenvector of the 3 x 3
// covariance matrix of x, y, z over first..last.
void ComputePolarization3C(std::span<const float> x, std::span<const float> y, std::span<const float> z,
                           float& e1z, float& e1y, float& e1x, float& lambda3, float& lambda2, float& lambda1,
                           std::int32_t last, std::int32_t first);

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
