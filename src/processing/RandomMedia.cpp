/*
 * Builds a random field on a raster grid and writes it to a numbered file. Both generators check
 * their parameters, seed the shared random generator and scatter sparse seed values over a shared
 * work array. Fluctuations then go through a forward transform, a weighting by wavenumber and an
 * inverse transform, while discontinuous media are painted directly as patches. The array stores
 * real and imaginary parts in neighbouring places, 2x - 1 and 2x, and only the real parts are
 * written out. It is released on every way out once it has been created.
 */
#include "processing/RandomMedia.h"

#include "base/NumericRoutines.h"
#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/Rounding.h"
#include "processing/Fk3DArray.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <vector>

namespace {

constexpr std::int32_t kDiscontinuous = 1;

// Turns the 1-based position p of a transform of length n into its signed wavenumber index. For n
// = 8 the positions 1 to 5 give 0 to 4, and 6 to 8 give -3 to -1.
std::int32_t SignedIndex(std::int32_t p, std::int32_t n) { return p <= n / 2 + 1 ? p - 1 : p - 1 - n; }

// The shared generator's numbers for one run: the spare normal deviate
// starts empty.
struct TDraws {
  // Both fields are handed to GaussianRandom on each call and must live as long as the run, so one
  // TDraws serves the whole medium.
  float Spare = 0;
  std::int32_t HaveSpare = 0;
  double Uniform() { return RandomUniform(); }
  double Normal() { return GaussianRandom(Spare, HaveSpare); }
  // Distribution 0 stretches a uniform draw from 0..1 to -1..1; any other number takes a normal
  // deviate.
  double Value(std::int32_t distribution) { return distribution == 0 ? 2 * Uniform() - 1 : Normal(); }
  // True for about one cell in spacing: a normal deviate scaled to a large integer is tested for
  // divisibility. A spacing of 1 makes every cell a seed, and a spacing of 0 would divide by zero,
  // which RandomSeedSpacing rules out by returning at least 1.
  bool IsSeed(std::int32_t spacing) {
    const std::int64_t j = platform::Round(Normal() * 1000000.0);
    return j % spacing == 0;
  }
};

void Seed(bool randomStart) {
  if (randomStart)
    RandomizeFromClock();
  else
    SetRandomSeed(0);
}

bool Refuse(const char* message, bool& failed) {
  platform::ShowErrorOk(message);
  failed = true;
  return false;
}

// Writes the records; false (with the message) when the file cannot be
// made or written whole.
template <typename Value>
bool WriteStaFile(std::int32_t fileNumber, std::int32_t records, std::int32_t nz, float meanValue,
                  float variance, Value value) {
  const std::string name = RandomMediumFileName(fileNumber);
  std::ofstream file(name, std::ios::binary | std::ios::trunc);
  std::vector<float> record(static_cast<std::size_t>(nz));
  // Records and samples count from 1, as value expects them; a failed stream ends the loop early.
  for (std::int32_t k = 1; k <= records && file; ++k) {
    for (std::int32_t z = 1; z <= nz; ++z) {
      float v = value(k, z);
      // The background zeros of a discontinuous medium stay 0.
      if (meanValue != 0 && std::fabs(v) > 0.01f * variance) v += meanValue;
      record[static_cast<std::size_t>(z - 1)] = v;
    }
    file.write(reinterpret_cast<const char*>(record.data()),
               static_cast<std::streamsize>(record.size() * sizeof(float)));
  }
  // Closing flushes the last buffered data, so the test has to follow it to notice a write that
  // fails only then.
  file.close();
  if (file) return true;
  platform::ShowErrorOk("error during opening output file " + name);
  return false;
}

// Multiplies the spectrum by the correlation filter. Real and imaginary part get the same weight,
// which leaves the phase alone, and the absolute indices give opposite wavenumbers equal weights,
// so the field stays real after the inverse transform.
void ShapeSpectrum2D(TFkArray& a, std::int32_t nx, std::int32_t nz, std::int32_t filter, double cx, double cz,
                     double dkx, double dkz) {
  for (std::int32_t z = 1; z <= nz; ++z) {
    const double kz = std::abs(SignedIndex(z, nz)) * dkz;
    for (std::int32_t x = 1; x <= nx; ++x) {
      const double kx = std::abs(SignedIndex(x, nx)) * dkx;
      const float w = static_cast<float>(RandomFieldWeight(filter, std::hypot(kx * cx, kz * cz)));
      a(z, 2 * x - 1) *= w;
      a(z, 2 * x) *= w;
    }
  }
}

// Paints a patch of constant value around the seed (z, x) unless it is
// dropped at low density.
void PaintPatch(TFkArray& a, std::int32_t nx, std::int32_t nz, std::int32_t x, std::int32_t z, double value,
                double cx, double cz, float dx, float dz, float density, std::int32_t filter, TDraws& draws) {
  // In a discontinuous medium the filter number only selects how the patch sizes scatter: uniform
  // for 0, normal otherwise.
  const double r1 = filter != 0 ? draws.Normal() : 2 * draws.Uniform() - 1;
  const double r2 = filter != 0 ? draws.Normal() : 2 * draws.Uniform() - 1;
  // A uniform r1 gives 0.5 to 1.5 times the correlation length. A normal one below -2 would make
  // the length negative, so it is held at 0 and the patch shrinks to one cell in that direction.
  const double lx = std::max(0.0, cx * (1 + 0.5 * r1)), lz = std::max(0.0, cz * (1 + 0.5 * r2));
  // Half widths in cells: lx = 10 with dx = 1 gives hx = 5, a patch of 11 columns before it is
  // clipped to the grid.
  const std::int32_t hx = static_cast<std::int32_t>(platform::Round(0.5 * lx / dx));
  const std::int32_t hz = static_cast<std::int32_t>(platform::Round(0.5 * lz / dz));
  const std::int32_t x1 = std::max(1, x - hx), x2 = std::min(nx, x + hx);
  const std::int32_t z1 = std::max(1, z - hz), z2 = std::min(nz, z + hz);
  // Up to 75 per cent, a patch touching any painted cell is dropped whole, so patches keep their
  // full shape. Above that it is kept and fills only the cells that are still 0.
  if (density <= 75)
    for (std::int32_t i = x1; i <= x2; ++i)
      for (std::int32_t k = z1; k <= z2; ++k)
        if (a(k, 2 * i - 1) != 0) return;
  const float v = static_cast<float>(value);
  a(z, 2 * x - 1) = v;
  for (std::int32_t i = x1; i <= x2; ++i)
    for (std::int32_t k = z1; k <= z2; ++k)
      if (a(k, 2 * i - 1) == 0) a(k, 2 * i - 1) = v;
}

} // namespace

std::string RandomMediumFileName(std::int32_t FileNumber) {
  return ProgramDataFile("DUMMY" + std::to_string(FileNumber) + ".STA");
}

// At e = 0.5 the weights are 0.5 for filter 0, 0.39 for 1, 0.35 for 2 and 0.5 for the default.
// Filter 1 also removes e = 0, the constant part of the field, and cuts off where e squared
// exceeds 10.
double RandomFieldWeight(std::int32_t SpatialFilter, double e) {
  switch (SpatialFilter) {
  case 0:
    return e <= 1 ? 0.5 : 0.0;
  case 1:
    return (e * e > 0 && e * e <= 10) ? 0.5 * std::exp(-e * e) : 0.0;
  case 2:
    return std::pow(1 + 4 * e * e, -1.5);
  default:
    return 1 / (1 + 4 * e * e);
  }
}

// With 100 cells and a density of 50, patches get 100 * 100 / 50 = 200, and fluctuations 10000 /
// (1.5 * 75) = 88.9, rounded to 89. A density outside 0 to 100, or 0 itself, leaves e at 0 and
// ends as spacing 1.
std::int32_t RandomSeedSpacing(double cells, float Density, bool discontinuous) {
  const double p = Density;
  double e = 0;
  if (p > 0 && p <= 100) {
    if (discontinuous)
      e = cells * 100 / p;
    else
      e = p == 100 ? 1 : cells * 100 / (1.5 * (p + p * p / 100));
  }
  return static_cast<std::int32_t>(std::max<std::int64_t>(platform::Round(e), 1));
}

void GenerateRandomMedium2D(std::int32_t NX, std::int32_t NZ, std::int32_t RandomType, float dx, float dz,
                            std::int32_t SpatialFilter, std::int32_t ValueDistribution,
                            std::int32_t FileNumber, float CorrLengthX, float CorrLengthZ, float MeanValue,
                            float Variance, float Density, bool RandomStart, bool& Failed) {
  Seed(RandomStart);
  Failed = false;
  // Written as a negated comparison so that a NaN is refused too.
  if (!(CorrLengthX > 0) || !(CorrLengthZ > 0)) {
    Refuse("correlationlengths must be greater than 0", Failed);
    return;
  }
  if (!(dx > 0) || !(dz > 0) || NZ <= 0 || NX <= 0) {
    Refuse("number of grid points or rasterincrement <= 0", Failed);
    return;
  }
  const bool discontinuous = RandomType == kDiscontinuous;
  const double cx = CorrLengthX;
  const double dkx = 1.0 / (NX * static_cast<double>(dx));
  // For fluctuations cz and dkz are both expressed through dx, which cancels in their product:
  // index i gives i * CorrLengthZ / (NZ * dz). The same scaling makes cells below equal
  // CorrLengthX * CorrLengthZ / (dx * dz).
  const double cz = discontinuous ? CorrLengthZ : CorrLengthZ * static_cast<double>(dx) / dz;
  const double dkz = 1.0 / (NZ * static_cast<double>(discontinuous ? dz : dx));
  // The code relies on Create leaving zeros: only seeds are written, and PaintPatch reads 0 as not
  // yet painted.
  TFkArray& a = FkWork.FkWorkArray;
  if (!a.Create(1, NZ, 1, 2 * NX)) {
    Refuse("out of memory", Failed);
    return;
  }
  const double cells = cx * cz / (static_cast<double>(dx) * dx);
  const std::int32_t spacing = RandomSeedSpacing(cells, Density, discontinuous);
  // Larger seeds make up for their sparseness and for the smoothing: spacing 89 and 100 cells give
  // about 9.4 * 10 = 94.
  const double gain = discontinuous ? 1 : std::sqrt(static_cast<double>(spacing)) * std::sqrt(cells);
  TDraws draws;
  // A Cancel (or the window's X) stops the medium between its columns and
  // its patches: patches of a long correlation at a high density each
  // cover much of the grid. Nothing is written then.
  const auto cancelled = [&a, &Failed] {
    if (!ProcessingStatus.Poll()) return false;
    a.Release();
    Failed = true;
    return true;
  };
  for (std::int32_t x = 1; x <= NX; ++x) {
    if (cancelled()) return;
    for (std::int32_t z = 1; z <= NZ; ++z) {
      // The value is drawn before the seed test, so each cell uses up draws even when it stays
      // empty. Changing this order, or that of the loops, changes the medium that a fixed start
      // seed gives.
      const double r = draws.Value(ValueDistribution);
      if (!draws.IsSeed(spacing)) continue;
      if (!discontinuous) {
        a(z, 2 * x - 1) = static_cast<float>(0.5 * r * Variance * gain);
      } else if (a(z, 2 * x - 1) == 0) {
        PaintPatch(a, NX, NZ, x, z, 0.5 * r * Variance, cx, cz, dx, dz, Density, SpatialFilter, draws);
        if (cancelled()) return;
      }
    }
  }
  if (!discontinuous) {
    // Filled by the forward transform and handed on to the inverse one, so both calls must share
    // this variable.
    float maxAmplitude = 0;
    std::int32_t nx = NX, nz = NZ;
    TransformFkArrayForward(maxAmplitude, nx, nz, a, ProcessingStatus.Memo1, Failed);
    if (!Failed) {
      ShapeSpectrum2D(a, NX, NZ, SpatialFilter, cx, cz, dkx, dkz);
      TransformFkArrayInverse(maxAmplitude, nx, nz, a, ProcessingStatus.Memo1, Failed);
    }
    if (Failed) {
      a.Release();
      return;
    }
  }
  if (!WriteStaFile(FileNumber, NX, NZ, MeanValue, Variance,
                    [&](std::int32_t x, std::int32_t z) { return a(z, 2 * x - 1); }))
    Failed = true;
  a.Release();
}

void GenerateRandomMedium3D(std::int32_t NX, std::int32_t NZ, std::int32_t NY, float dx, float dz, float dy,
                            std::int32_t RandomType, std::int32_t SpatialFilter,
                            std::int32_t ValueDistribution, std::int32_t FileNumber, float CorrLengthX,
                            float CorrLengthZ, float CorrLengthY, float MeanValue, float Variance,
                            float Density, bool RandomStart, bool& Failed) {
  // Tested before seeding, so this refusal leaves the shared generator as it was.
  if (RandomType == kDiscontinuous) {
    Refuse("for 3D only random type fluctuations allowed", Failed);
    return;
  }
  Seed(RandomStart);
  Failed = false;
  if (!(CorrLengthX > 0) || !(CorrLengthZ > 0) || !(CorrLengthY > 0)) {
    Refuse("correlationlengths must be greater than 0", Failed);
    return;
  }
  if (!(dx > 0) || !(dz > 0) || !(dy > 0) || NZ <= 0 || NX <= 0 || NY <= 0) {
    Refuse("number of grid points or rasterincrement <= 0", Failed);
    return;
  }
  // As in 2D, z and y lengths are scaled to dx, and the wavenumber steps below use dx for all
  // three axes to match.
  const double cx = CorrLengthX, cz = CorrLengthZ * static_cast<double>(dx) / dz,
               cy = CorrLengthY * static_cast<double>(dx) / dy;
  const double dkx = 1.0 / (dx * static_cast<double>(NX)), dkz = 1.0 / (dx * static_cast<double>(NZ)),
               dky = 1.0 / (dx * static_cast<double>(NY));
  // A reference to the shared array, since the transforms below take no array argument and work on
  // that one.
  TFk3DArray& a = Fk3D.FK3DArray;
  if (!a.Create(NY, NZ, NX)) {
    Refuse("out of memory", Failed);
    return;
  }
  const double cells = cx * cz * cy / (static_cast<double>(dx) * dx * dx);
  const std::int32_t spacing = RandomSeedSpacing(cells, Density, false);
  const double gain = std::pow(static_cast<double>(spacing), 0.333) * std::sqrt(cells);
  TDraws draws;
  for (std::int32_t x = 1; x <= NX; ++x)
    for (std::int32_t z = 1; z <= NZ; ++z)
      for (std::int32_t y = 1; y <= NY; ++y) {
        const double r = draws.Value(ValueDistribution);
        if (draws.IsSeed(spacing)) a(y, z, 2 * x - 1) = static_cast<float>(0.5 * r * Variance * gain);
      }
  float maxAmplitude = 0;
  std::int32_t ny = NY, nz = NZ, nx = NX;
  TransformFkArray3DForward(maxAmplitude, ny, nz, nx, ProcessingStatus.Memo1, Failed, false);
  if (!Failed) {
    for (std::int32_t y = 1; y <= NY; ++y)
      for (std::int32_t z = 1; z <= NZ; ++z)
        for (std::int32_t x = 1; x <= NX; ++x) {
          const double e = std::sqrt(std::pow(std::abs(SignedIndex(x, NX)) * dkx * cx, 2) +
                                     std::pow(std::abs(SignedIndex(z, NZ)) * dkz * cz, 2) +
                                     std::pow(std::abs(SignedIndex(y, NY)) * dky * cy, 2));
          const float w = static_cast<float>(RandomFieldWeight(SpatialFilter, e));
          a(y, z, 2 * x - 1) *= w;
          a(y, z, 2 * x) *= w;
        }
    TransformFkArray3DInverse(maxAmplitude, ny, nz, nx, ProcessingStatus.Memo1, Failed, false);
  }
  if (Failed) {
    a.Release();
    return;
  }
  if (!WriteStaFile(FileNumber, NY * NX, NZ, MeanValue, Variance, [&](std::int32_t k, std::int32_t z) {
        // Splits the record number into line and column: with NX = 4, record 6 gives y = 2 and x =
        // 2.
        const std::int32_t y = (k - 1) / NX + 1, x = (k - 1) % NX + 1;
        return a(y, z, 2 * x - 1);
      }))
    Failed = true;
  a.Release();
}
