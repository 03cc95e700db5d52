/*
 * Measures the direction and degree of polarisation of multi-component traces. Window covariances
 * form a small symmetric matrix, a Jacobi iteration yields its eigenvalues and eigenvectors, and
 * after sorting the leading ones describe the polarisation. The routine for data files reads three
 * neighbouring traces and fills an angle and a linearity curve, either through the two-component
 * analysis at each sample or through the dipole-frame routine, which finds its angle without the
 * matrix. Traces, vectors and matrices count from 1.
 */
#include "signal/Polarization.h"

#include "base/NumericRoutines.h"
#include "datafile/File64.h"
#include "datafile/FileHeader.h"
#include "datafile/TraceRecord.h"
#include "model/PlotWindowState.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

constexpr double kDegreesPerRadian = 57.295779513082320877;

// Mean, variance and covariance over start..start + n (1-based, at most
// sample 65000 and the end of the buffers).
struct TWindow {
  std::int64_t First = 1, Last = 0;
};

// Both ends are inclusive: start 10 with n = 5 covers six samples, 10..15. A start below 1
// shortens the window instead of moving it, so start -3 with n = 10 gives 1..7. Last below First
// means an empty window, for which the sums return 0.
TWindow WindowOf(std::span<const float> a, std::span<const float> b, std::int32_t start, std::int32_t n) {
  if (n < 0 || start > 65000) return {1, 0};
  TWindow w{std::max<std::int64_t>(1, start),
            std::min<std::int64_t>(65000, static_cast<std::int64_t>(start) + n)};
  w.Last = std::min<std::int64_t>(
      {w.Last, static_cast<std::int64_t>(a.size()) - 1, static_cast<std::int64_t>(b.size()) - 1});
  return w;
}

double Mean(std::span<const float> v, const TWindow& w) {
  const std::int64_t m = w.Last - w.First + 1;
  if (m < 1) return 0;
  double sum = 0;
  for (std::int64_t i = w.First; i <= w.Last; ++i)
    sum += v[static_cast<std::size_t>(i)];
  return sum / static_cast<double>(m);
}

double Covariance(std::span<const float> a, std::span<const float> b, const TWindow& w) {
  const std::int64_t m = w.Last - w.First + 1;
  if (m < 1) return 0;
  // The means are rounded to float before the differences are formed, while the sum runs in
  // double. The division is by m, not m - 1, so a single sample gives 0.
  const float ma = static_cast<float>(Mean(a, w)), mb = static_cast<float>(Mean(b, w));
  double sum = 0;
  for (std::int64_t i = w.First; i <= w.Last; ++i)
    sum += static_cast<double>((a[static_cast<std::size_t>(i)] - ma) * (b[static_cast<std::size_t>(i)] - mb));
  return sum / static_cast<double>(m);
}

} // namespace

float WindowMean(std::span<const float> values, std::int32_t start, std::int32_t n) {
  return static_cast<float>(Mean(values, WindowOf(values, values, start, n)));
}

float WindowVariance(std::span<const float> values, std::int32_t start, std::int32_t n) {
  return static_cast<float>(Covariance(values, values, WindowOf(values, values, start, n)));
}

float WindowCovariance(std::span<const float> a, std::span<const float> b, std::int32_t start,
                       std::int32_t n) {
  return static_cast<float>(Covariance(a, b, WindowOf(a, b, start, n)));
}

namespace {

// Turns the pair (g, h) into (c g - s h, s g + c h), written with tau = s / (1 + c) because 1 - s
// tau equals c. Both old values are read first, as the second formula still needs the g that the
// first overwrites.
void Rotate(TEigenMatrix& a, int i, int j, int k, int l, float s, float tau) {
  float& aij = a[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
  float& akl = a[static_cast<std::size_t>(k)][static_cast<std::size_t>(l)];
  const float g = aij, h = akl;
  aij = g - s * (h + g * tau);
  akl = h + s * (g - h * tau);
}

float OffDiagonalSum(const TEigenMatrix& a, int n) {
  float sum = 0;
  for (std::size_t p = 1; p < static_cast<std::size_t>(n); ++p)
    for (std::size_t q = p + 1; q <= static_cast<std::size_t>(n); ++q)
      sum += std::fabs(a[p][q]);
  return sum;
}

// One rotation that annihilates a[p][q] (the upper triangle holds the
// matrix; its lower triangle and diagonal stay as given).
void AnnihilateElement(TEigenMatrix& a, TEigenMatrix& v, TEigenVector& d, TEigenVector& z, int n, int p,
                       int q, float g) {
  const auto up = static_cast<std::size_t>(p), uq = static_cast<std::size_t>(q);
  float h = d[uq] - d[up];
  float t = 0;
  // When a[p][q] vanishes beside the diagonal difference, theta would be huge and its square could
  // overflow, so t takes its limit a[p][q] / h. The caller rotates only nonzero elements, which
  // the division in the other branch relies on.
  if (std::fabs(h) + g == std::fabs(h)) {
    t = a[up][uq] / h;
  } else {
    const float theta = 0.5f * h / a[up][uq];
    // The smaller root keeps the rotation within 45 degrees. With both diagonal values 2 and
    // a[p][q] = 1, theta is 0 and t is 1, so h becomes 1 and the eigenvalues 1 and 3.
    t = 1.0f / (std::fabs(theta) + std::sqrt(1.0f + theta * theta));
    if (theta < 0) t = -t;
  }
  const float c = 1.0f / std::sqrt(1 + t * t), s = t * c, tau = s / (1.0f + c);
  h = t * a[up][uq];
  z[up] -= h, z[uq] += h, d[up] -= h, d[uq] += h;
  a[up][uq] = 0;
  // Three stretches are needed so that each element touched has its row index below its column
  // index and lies in the upper triangle.
  for (int j = 1; j < p; ++j)
    Rotate(a, j, p, j, q, s, tau);
  for (int j = p + 1; j < q; ++j)
    Rotate(a, p, j, j, q, s, tau);
  for (int j = q + 1; j <= n; ++j)
    Rotate(a, p, j, q, j, s, tau);
  for (int j = 1; j <= n; ++j)
    Rotate(v, j, p, j, q, s, tau);
}

} // namespace

// Sweeps rotate away the elements above the diagonal until their sum is exactly 0, at most 50
// times. The matrix serves as work space and loses its upper triangle. Eigenvectors come out as
// columns matching the still unsorted eigenvalues; an order outside 1..kMaxEigenOrder leaves all
// results zero.
void JacobiEigen(TEigenMatrix& matrix, TEigenMatrix& eigenvectors, TEigenVector& eigenvalues,
                 std::int32_t& rotations, std::int32_t order) {
  eigenvectors = {};
  eigenvalues = {};
  rotations = 0;
  if (order < 1 || order > kMaxEigenOrder) return;
  const int n = order;
  TEigenVector b{}, z{};
  for (std::size_t p = 1; p <= static_cast<std::size_t>(n); ++p) {
    eigenvectors[p][p] = 1;
    b[p] = eigenvalues[p] = matrix[p][p];
  }
  for (int sweep = 1; sweep <= 50; ++sweep) {
    const float sm = OffDiagonalSum(matrix, n);
    if (sm == 0) return;
    // The first three sweeps pass over small elements: for order 3 and a sum of 9, only those
    // above 0.2 x 9 / 9 = 0.2 are rotated.
    const float threshold = sweep < 4 ? 0.2f * sm / static_cast<float>(n * n) : 0.0f;
    for (int p = 1; p < n; ++p) {
      for (int q = p + 1; q <= n; ++q) {
        const auto up = static_cast<std::size_t>(p), uq = static_cast<std::size_t>(q);
        const float g = 100.0f * std::fabs(matrix[up][uq]);
        // From the fifth sweep on, an element whose hundredfold no longer changes either
        // eigenvalue in float is set to 0 without a rotation, which helps the sum to reach exactly
        // 0.
        if (sweep > 4 && std::fabs(eigenvalues[up]) + g == std::fabs(eigenvalues[up]) &&
            std::fabs(eigenvalues[uq]) + g == std::fabs(eigenvalues[uq])) {
          matrix[up][uq] = 0;
        } else if (std::fabs(matrix[up][uq]) > threshold) {
          AnnihilateElement(matrix, eigenvectors, eigenvalues, z, n, p, q, g);
          ++rotations;
        }
      }
    }
    // b holds the eigenvalues of the last finished sweep and z the changes since; adding them once
    // per sweep keeps rounding errors from piling up.
    for (std::size_t k = 1; k <= static_cast<std::size_t>(n); ++k) {
      b[k] += z[k];
      eigenvalues[k] = b[k];
      z[k] = 0;
    }
  }
}

// Selection sort that swaps whole eigenvector columns along with the eigenvalues, so column i
// still belongs to value i.
void SortEigenDescending(TEigenMatrix& eigenvectors, TEigenVector& eigenvalues, std::int32_t order) {
  const auto n = static_cast<std::size_t>(std::clamp(order, 0, kMaxEigenOrder));
  for (std::size_t i = 1; i < n; ++i) {
    std::size_t largest = i;
    for (std::size_t j = i + 1; j <= n; ++j)
      if (eigenvalues[j] > eigenvalues[largest]) largest = j;
    if (largest == i) continue;
    std::swap(eigenvalues[i], eigenvalues[largest]);
    for (std::size_t r = 1; r <= n; ++r)
      std::swap(eigenvectors[r][i], eigenvectors[r][largest]);
  }
}

// Expects the largest eigenvalue in l1. A single nonzero eigenvalue gives (1 + 1 + 0) / 2 = 1 and
// three equal ones give 0; with l3 = 0, two equal ones give (0 + 1 + 1) / 8 = 0.25.
void PolarisationDegree(float l1, float l2, float l3, float& degree) {
  degree = 0;
  if (l1 == 0) return;
  const double a = l2 / l1, b = l3 / l1, c = 2 * (1 + a + b) * (1 + a + b);
  if (c == 0) return;
  degree = static_cast<float>(((1 - a) * (1 - a) + (1 - b) * (1 - b) + (a - b) * (a - b)) / c);
}

namespace {

// Component pair (horizontal, vertical) of the plane and the component
// outside it; false for "xyz".
bool PlanePair(int& first, int& second, int& outside) {
  switch (PlotWindowState.ThreeCompPlanes) {
  case 0:
    first = 2, second = 1, outside = 3;
    return true;
  case 1:
    first = 1, second = 3, outside = 2;
    return true;
  case 2:
    first = 2, second = 3, outside = 1;
    return true;
  default:
    return false;
  }
}

} // namespace

void ComputePolarization2C(std::span<const float> x, std::span<const float> y, std::int32_t first,
                           float& azimuth, float& degree, std::int32_t last) {
  // The window functions include sample first + n, so this covers first..last. If last lies below
  // first, the matrix is zero and so are degree and azimuth.
  const std::int32_t n = last - first;
  TEigenMatrix a{};
  a[1][1] = WindowVariance(x, first, n);
  a[2][2] = WindowVariance(y, first, n);
  a[1][2] = a[2][1] = WindowCovariance(x, y, first, n);
  TEigenMatrix v{};
  TEigenVector d{};
  std::int32_t rotations = 0;
  JacobiEigen(a, v, d, rotations, 2);
  SortEigenDescending(v, d, 2);
  PolarisationDegree(d[1], d[2], 0, degree);
  // Column 1 is the leading eigenvector, with its y part in v[2][1]. The angle is in radians; the
  // file routine below converts it.
  azimuth = v[2][1] != 0 ? static_cast<float>(VectorAngle(v[2][1], v[1][1])) : 0.0f;
}

// Unlike in the two-component routine, last stands before first, and the outputs run backwards
// from e1z to lambda1. lambda1 is the largest eigenvalue and e1x, e1y, e1z its vector, whose sign
// is left as the rotations produce it.
void ComputePolarization3C(std::span<const float> x, std::span<const float> y, std::span<const float> z,
                           float& e1z, float& e1y, float& e1x, float& lambda3, float& lambda2, float& lambda1,
                           std::int32_t last, std::int32_t first) {
  const std::int32_t n = last - first;
  const std::array<std::span<const float>, 4> c{{{}, x, y, z}};
  TEigenMatrix a{};
  for (std::size_t r = 1; r <= 3; ++r)
    for (std::size_t k = r; k <= 3; ++k)
      a[r][k] = a[k][r] = WindowCovariance(c[r], c[k], first, n);
  TEigenMatrix v{};
  TEigenVector d{};
  std::int32_t rotations = 0;
  JacobiEigen(a, v, d, rotations, 3);
  SortEigenDescending(v, d, 3);
  lambda1 = d[1], lambda2 = d[2], lambda3 = d[3];
  e1x = v[1][1], e1y = v[2][1], e1z = v[3][1];
}

void ComputeThreeComponentPolarization(const std::string& FileName, platform::TBinaryFile& DataFile,
                                       bool KeepOpen, float& WindowTime, std::int32_t TraceNumber,
                                       std::int32_t, std::int32_t, std::int32_t Component,
                                       std::span<float> AngleOut, std::span<float> LinearityOut, bool Force) {
  const std::int32_t n = std::clamp(Header.SamplesPerTrace, 0, kMaxSamples);
  // Zeros go in first, so each early return and a failed read leave zero curves.
  for (std::int32_t s = 1; s <= n; ++s) {
    if (static_cast<std::size_t>(s) < AngleOut.size()) AngleOut[static_cast<std::size_t>(s)] = 0;
    if (static_cast<std::size_t>(s) < LinearityOut.size()) LinearityOut[static_cast<std::size_t>(s)] = 0;
  }
  if (FileName.empty() || !(WindowTime > 0) || Header.TimeIncrement <= 0) return;
  // A window longer than any trace is the whole trace: held there before
  // the sample indexes are formed from it (a window of 1e30 overflowed).
  const std::int64_t g = std::clamp<std::int64_t>(
      platform::Round(static_cast<long double>(WindowTime) / Header.TimeIncrement), -(std::int64_t{1} << 31),
      std::int64_t{1} << 31);
  // A WindowTime of 20 at an increment of 0.5 gives g = 40 samples; a window that rounds to 0 ends
  // here.
  if (g <= 0) return;
  int a = 1, b = 2, outside = 3;
  if (!PlanePair(a, b, outside)) return;
  if (Component == outside && !Force) return;

  platform::TBinaryFile own(FileName);
  platform::TBinaryFile* file = &DataFile;
  // Without KeepOpen the parameter file names in the global Header are replaced and not put back;
  // with it, the caller's file is used and its position restored at the end.
  if (!KeepOpen) {
    Header.ParameterFileName = ParameterFileNameOf(FileName);
    Header.FourthParameterFileName = Header.ParameterFileName;
    ReadFileHeaderRecord(1, 1, 0);
    if (!own.OpenRead(TraceRecordLength())) {
      own.IOResult();
      return;
    }
    file = &own;
  }
  const std::int64_t position = FilePos64(*file);
  // Component is the place of TraceNumber in its group of three: trace 8 as component 2 gives
  // first = 7, and traces 7, 8 and 9 are read.
  const std::int64_t first = static_cast<std::int64_t>(TraceNumber) - (Component - 1);
  std::array<std::vector<float>, 3> traces;
  bool whole = first >= 1;
  for (int k = 0; k < 3 && whole; ++k) {
    Seek64(*file, first - 1 + k);
    ReadTraceRecord(*file, TraceIo.TraceSamples.data(), Header.SamplesPerTrace);
    whole = !TraceIo.TraceReadShort;
    // Samples 0..n only: a copy of the whole trace buffer per component
    // (65001 values) cost more than the polarisation itself.
    traces[static_cast<std::size_t>(k)].assign(TraceIo.TraceSamples.begin(),
                                               TraceIo.TraceSamples.begin() + n + 1);
  }
  if (whole) {
    const auto& h = TraceIo.TraceHeader();
    if (PlotWindowState.ThreeCompGPR) {
      const float offset = static_cast<float>(PlotWindowState.ThreeCompYCoord ? h.CmpY : h.CmpX);
      // This call takes LinearityOut before AngleOut, the reverse of the enclosing routine's
      // order.
      ComputeDipoleFramePolarization(n, static_cast<std::int32_t>(g), 0, traces[0], traces[1], traces[2],
                                     offset, LinearityOut, AngleOut);
    } else {
      const auto& ta = traces[static_cast<std::size_t>(a - 1)];
      const auto& tb = traces[static_cast<std::size_t>(b - 1)];
      for (std::int32_t o = 1; o <= n; ++o) {
        // The window starts at sample o, is centred on it or ends at it: for o = 100 and g = 40
        // that is 100..140, 80..120 or 60..100.
        std::int64_t s = o;
        if (PlotWindowState.ThreeCompAnalysisStart == 1) s = o - g / 2;
        if (PlotWindowState.ThreeCompAnalysisStart == 2) s = o - g;
        // The end is formed before the start is cut, so the window shrinks at the edge: -30..10
        // becomes 1..10, not 1..41.
        std::int64_t e = s + g;
        if (s < 0) s = 1;
        e = std::min<std::int64_t>(e, n);
        float angle = 0, linearity = 0;
        ComputePolarization2C(ta, tb, static_cast<std::int32_t>(s), angle, linearity,
                              static_cast<std::int32_t>(e));
        if (static_cast<std::size_t>(o) < AngleOut.size())
          AngleOut[static_cast<std::size_t>(o)] = static_cast<float>(angle * kDegreesPerRadian);
        if (static_cast<std::size_t>(o) < LinearityOut.size())
          LinearityOut[static_cast<std::size_t>(o)] = 100.0f * linearity;
      }
    }
  }
  if (KeepOpen) {
    Seek64(*file, position);
  } else {
    own.Close();
    own.IOResult();
  }
}

// Takes Comp1 as z and seeks the direction in the plane of Comp2 and Comp3. It needs two passes,
// since the correlation at a sample uses the rotated values of its neighbours. Samples too near an
// end for the window keep 0 in both outputs.
void ComputeDipoleFramePolarization(std::int32_t SampleCount, std::int32_t WindowLength,
                                    std::int32_t NegateSecond, std::span<const float> Comp1,
                                    std::span<const float> Comp2, std::span<const float> Comp3,
                                    float AngleOffset, std::span<float> LinearityOut,
                                    std::span<float> AngleOut) {
  const std::int64_t n = std::min<std::int64_t>(
      {SampleCount, static_cast<std::int64_t>(Comp1.size()) - 1, static_cast<std::int64_t>(Comp2.size()) - 1,
       static_cast<std::int64_t>(Comp3.size()) - 1, static_cast<std::int64_t>(LinearityOut.size()) - 1,
       static_cast<std::int64_t>(AngleOut.size()) - 1});
  if (n < 1) return;
  std::vector<double> x(static_cast<std::size_t>(n + 1)), y(x.size()), z(x.size()), rot(x.size(), 0.0);
  for (std::int64_t k = 1; k <= n; ++k) {
    const auto i = static_cast<std::size_t>(k);
    z[i] = Comp1[i];
    x[i] = NegateSecond == 1 ? -Comp2[i] : Comp2[i];
    y[i] = Comp3[i];
    AngleOut[i] = 0;
    LinearityOut[i] = 0;
  }
  // A negative window (typed) counts as none: its half widths would reach
  // past both ends of the trace.
  const std::int64_t window = std::max<std::int64_t>(WindowLength, 0);
  // A window of 5 gives w = 2 and centres 3..n - 2; a window of 4 gives w = 1, so three samples,
  // and centres 2..n - 1.
  const std::int64_t h = (window + 1) / 2, w = h - 1, first = h, last = n - (window - 1) / 2;
  for (std::int64_t i = std::max<std::int64_t>(first, 1); i <= last; ++i) {
    double sxx = 0, syy = 0, sxy = 0, sxz = 0, syz = 0;
    for (std::int64_t k = i - w; k <= i + w; ++k) {
      if (k < 1 || k > n) continue;
      const auto j = static_cast<std::size_t>(k);
      sxx += x[j] * x[j], syy += y[j] * y[j], sxy += x[j] * y[j], sxz += x[j] * z[j], syz += y[j] * z[j];
    }
    const double d = syy - sxx;
    double t1 = 0, t2 = 0;
    if (sxy != 0) {
      const double root = std::sqrt(d * d + 4 * sxy * sxy);
      t1 = std::atan((d + root) / (2 * sxy));
      t2 = std::atan((d - root) / (2 * sxy));
    }
    // Energy of the window along direction t, used to choose between the two stationary angles.
    // With sxx = syy = 2 and sxy = 1 they are 45 and -45 degrees with energies 3 and 1, so 45 is
    // kept.
    auto energy = [&](double t) {
      return sxx * std::cos(t) * std::cos(t) + 2 * sxy * std::cos(t) * std::sin(t) +
             syy * std::sin(t) * std::sin(t);
    };
    double theta = energy(t1) > energy(t2) ? t1 : t2;
    // Opposite directions carry the same energy, so the sign of the product sum with z decides: a
    // half turn is added unless it is positive.
    if (!(sxz * std::cos(theta) + syz * std::sin(theta) > 0)) theta += M_PI;
    double angle = theta * 180.0 / M_PI + AngleOffset;
    // theta lies between -90 and 270 degrees, so one turn is enough for offsets from -270 to 450:
    // 200 + 200 gives 400 and becomes 40.
    if (angle > 360) angle -= 360;
    if (angle < 0) angle += 360;
    AngleOut[static_cast<std::size_t>(i)] = static_cast<float>(angle);
    rot[static_cast<std::size_t>(i)] =
        std::cos(theta) * x[static_cast<std::size_t>(i)] + std::sin(theta) * y[static_cast<std::size_t>(i)];
  }
  const double m = 2.0 * w + 1;
  for (std::int64_t i = std::max<std::int64_t>(first, 1); i <= last; ++i) {
    double sr = 0, sz = 0, srr = 0, szz = 0, srz = 0;
    // rot is filled only for first..last, so the sums stay within that range.
    for (std::int64_t k = std::max(i - w, first); k <= std::min(i + w, last); ++k) {
      const auto j = static_cast<std::size_t>(k);
      sr += rot[j], sz += z[j], srr += rot[j] * rot[j], szz += z[j] * z[j], srz += rot[j] * z[j];
    }
    // Product of the two variance terms of a correlation coefficient. The result is signed, from
    // -100 to 100, and 0 where either series does not vary.
    const double dd = (m * srr - sr * sr) * (m * szz - sz * sz);
    LinearityOut[static_cast<std::size_t>(i)] =
        dd > 0 ? static_cast<float>(100 * (m * srz - sr * sz) / std::sqrt(dd)) : 0.0f;
  }
}
