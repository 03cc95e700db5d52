/*
 * Marks picks as values in a 16-bit cell volume that starts out zeroed. The volume is allocated to
 * the grid's size first; marking then turns each usable pick into cell numbers, widens them to a
 * box and writes one value through it. Marking clears nothing beforehand, so sets marked one after
 * another pile up in the same volume. A failed allocation falls back to the single-cell volume
 * that also stands for surfaces switched off.
 */
#include "analysis3d/PickSurfaceVolume.h"

#include "base/Tokenizers.h"
#include "platform/Rounding.h"

#include <algorithm>

std::vector<std::int32_t> ParsePickSurfaceCodes(const std::string& answer) {
  std::int32_t count = 0;
  TNumberList values{};
  ParseNumberList(answer, count, values, 1);
  // The count is held to the array's capacity so that the end iterator cannot pass the last
  // element.
  return {values.begin(), values.begin() + std::clamp(count, 0, kNumberListCapacity)};
}

bool AllocatePickSurfaceVolume(T3DSmallIntArray& volume, std::int32_t nx, std::int32_t ny, std::int32_t nz) {
  if (volume.Allocate(nx, ny, nz)) return true;
  DropPickSurfaceVolume(volume);
  return false;
}

void DropPickSurfaceVolume(T3DSmallIntArray& volume) { volume.Allocate(1, 1, 1); }

std::int32_t PickSurfaceBoxStart(std::int32_t i, std::int32_t factor) { return i - (std::max(1, factor) - 1) / 2; }

void MarkPickSurfaceCells(const TotalLineGraphRecord& picks, std::int32_t count, const TPickSurfaceRequest& q,
                          T3DSmallIntArray& volume) {
  // Written as !(x > 0) so that a NaN increment is turned away along with zero and negative ones;
  // all three are divisors below.
  if (volume.Empty() || !(q.IncrementX > 0) || !(q.IncrementY > 0) || !(q.IncrementZ > 0)) return;
  const std::int32_t nx = volume.N1(), ny = volume.N2(), nz = volume.Ns();
  const std::int32_t layer = picks.LineGraphHeader.LayerNumber;
  const std::int32_t n = UsablePickCount(picks, count);
  for (std::int32_t p = 1; p <= n; ++p) {
    const TPickRecord& pick = PickAt(picks, p);
    std::int32_t value = layer;
    if (q.UseCode) {
      if (std::find(q.Codes.begin(), q.Codes.end(), pick.Code) == q.Codes.end()) continue;
      value = pick.Code;
    }
    const std::int32_t i = platform::Round32Plus((pick.ShotX - q.OriginX) / q.IncrementX, 1);
    const std::int32_t j = platform::Round32Plus((pick.ShotY - q.OriginY) / q.IncrementY, 1);
    double t = pick.Time;
    if (q.DownwardTimes) t = q.ZStart - t - q.OriginZ;
    const std::int32_t k = platform::Round32Plus((t - q.OriginZ) / q.IncrementZ, 1);
    const auto range = [](std::int32_t c, std::int32_t factor, std::int32_t limit, std::int32_t& lo, std::int32_t& hi) {
      // Factor 4 gives r = 3: a pick at cell 10 marks 9 to 12, one cell below and two above. A
      // pick far enough outside ends with lo above hi, and the loops then write nothing.
      const std::int32_t r = std::max(1, factor) - 1;
      lo = std::max(1, c - r / 2);
      hi = std::min(limit, c + r / 2 + r % 2);
    };
    std::int32_t i0, i1, j0, j1, k0, k1;
    range(i, q.FactorX, nx, i0, i1);
    range(j, q.FactorY, ny, j0, j1);
    range(k, q.FactorZ, nz, k0, k1);
    const auto cell = static_cast<std::int16_t>(std::clamp(value, -32768, 32767));
    for (std::int32_t a = i0; a <= i1; ++a)
      for (std::int32_t b = j0; b <= j1; ++b) {
        std::int16_t* trace = volume.Trace(a, b);
        for (std::int32_t c = k0; c <= k1; ++c) trace[c] = cell;
      }
  }
}
