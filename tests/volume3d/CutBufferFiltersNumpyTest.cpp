// The cut-buffer filters against numpy and scipy on a cut of 700 x 500
// points: the median, the largest and the smallest magnitude over each
// neighbourhood (points outside the cut left out), the line rule, the
// sharpening and the squaring, each computed by the script from the same
// input array; scipy's grey dilation and erosion check the neighbourhoods
// on a non-negative cut.
#include "Volume3DFixture.h"

#include "volume3d/CutBufferFilters.h"

#include <fstream>
#include <random>

using namespace volume3dtest;

namespace {

// Must equal R and C in the script: its load() reshapes each file to R x C, so a size changed in
// one place makes the reshape fail.
constexpr int kRows = 700, kColumns = 500;

// Prints the largest absolute difference for each result file, so 0 means the two agree at all
// points. Points outside the cut are NaN, which sorts last, so index count // 2 is the middle of
// the points that exist: with 4 of them it is the third smallest. Sizes 1, 2 and 3 give 5, 9 and
// 13 points. Neighbours are stacked in row order, and argmax and argmin return the first, which
// settles ties such as -6 against 6. The line rule needs both opposite neighbours, compares them
// with the unfiltered magnitude and lets the running result choose among directions.
const char* kScript = R"PY(
import sys
import numpy as np
from scipy import ndimage
folder = sys.argv[1]
R, C = 700, 500
def load(name):
    return np.fromfile(folder + '/' + name, dtype='<i4').reshape(R, C).astype(np.int64)
NEIGHBOURHOODS = {1: (1, 1), 2: (1, 2), 3: (2, 2)}
def shifted(a, di, dj, fill):
    out = np.full(a.shape, fill, dtype=np.float64)
    rs, re = max(0, -di), R - max(0, di)
    cs, ce = max(0, -dj), C - max(0, dj)
    out[rs:re, cs:ce] = a[rs + di:re + di, cs + dj:ce + dj]
    return out
def stack(a, size):
    r, d = NEIGHBOURHOODS[size]
    return np.stack([shifted(a, di, dj, np.nan) for di in range(-r, r + 1) for dj in range(-r, r + 1)
                     if abs(di) + abs(dj) <= d])
def median(a, size):
    s = stack(a, size)
    count = np.sum(~np.isnan(s), axis=0)
    s = np.sort(s, axis=0)  # NaN last
    return np.take_along_axis(s, (count // 2)[None], axis=0)[0]
def extreme(a, size, largest):
    s = stack(a, size)
    m = np.abs(s)
    m = np.where(np.isnan(m), -1 if largest else np.inf, m)
    k = np.argmax(m, axis=0) if largest else np.argmin(m, axis=0)  # the first on ties
    return np.take_along_axis(s, k[None], axis=0)[0]
def line_rule(a, dilation):
    c = np.abs(a).astype(np.float64)
    e = a.astype(np.float64)
    for di, dj in ((-1, 0), (0, -1), (0, 1), (1, 0)):
        n = shifted(a, di, dj, np.nan)
        o = shifted(a, -di, -dj, np.nan)
        ok = ~np.isnan(n) & ~np.isnan(o)
        an, ao, ae = np.abs(n), np.abs(o), np.abs(e)
        if dilation:
            take = ok & (c < an) & (c < ao) & (ae < an)
        else:
            take = ok & (an < c) & (ao < c) & (an < ae)
        e = np.where(take, n, e)
    return e
def gradient(a, mode):
    d = np.stack([np.abs(shifted(a, di, dj, np.nan) - a) for di, dj in ((-1, 0), (1, 0), (0, -1), (0, 1))])
    if mode == 0:
        g = np.nanmean(d, axis=0)
    else:
        g = np.nanmax(d, axis=0)
    return g.astype(np.float32).astype(np.float64)
def sharpen(a, mode):
    g = gradient(a, mode)
    s0 = np.abs(a).sum()
    gmax, gmean = g.max(), g.mean()
    k = (gmax / gmean if gmean > 0 else 2.0) / gmax if gmax > 0 else 0.0
    v = np.rint(a * g * k)
    s1 = np.abs(v).sum()
    return np.rint(v * (s0 / s1)) if s1 > 0 else v
def square(a, mode):
    m = np.abs(a)
    divisor = m.max() if mode == 10 else m.mean()
    r = np.sign(a) * a.astype(np.float64) ** 2 * (1 / divisor if divisor > 0 else 1.0)
    return np.rint(np.clip(r, -32000, 32000))
signed, positive = load('signed.bin'), load('positive.bin')
out = []
for size in (1, 2, 3):
    r, d = NEIGHBOURHOODS[size]
    fp = np.array([[abs(i) + abs(j) <= d for j in range(-r, r + 1)] for i in range(-r, r + 1)])
    out.append(np.abs(load('median%d.bin' % size) - median(signed, size)).max())
    out.append(np.abs(load('dilation%d.bin' % size) - extreme(signed, size, True)).max())
    out.append(np.abs(load('erosion%d.bin' % size) - extreme(signed, size, False)).max())
    big = int(positive.max()) + 1
    out.append(np.abs(load('pdilation%d.bin' % size) - ndimage.grey_dilation(positive, footprint=fp, mode='constant', cval=-1)).max())
    out.append(np.abs(load('perosion%d.bin' % size) - ndimage.grey_erosion(positive, footprint=fp, mode='constant', cval=big)).max())
out.append(np.abs(load('line1.bin') - line_rule(signed, True)).max())
out.append(np.abs(load('line2.bin') - line_rule(signed, False)).max())
for mode in (0, 1):
    out.append(np.abs(load('sharpen%d.bin' % mode) - sharpen(signed, mode)).max())
for mode in (10, 11):
    out.append(np.abs(load('square%d.bin' % mode) - square(signed, mode)).max())
print(' '.join(str(float(x)) for x in out))
)PY";

// Fills the cut row by row, point (i, j) at i * kColumns + j. The numbers a distribution draws may
// differ between standard libraries; that does no harm, because the script reads the saved input
// instead of drawing its own.
std::vector<std::int32_t> Cut(std::uint32_t seed, int low, int high) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> value(low, high);
  std::vector<std::int32_t> v(static_cast<std::size_t>(kRows) * kColumns);
  for (auto& x : v) x = value(rng);
  // A few lines, gaps and spikes for the line rule.
  for (int j = 0; j < kColumns; j += 7) v[static_cast<std::size_t>(350) * kColumns + j] = 0;
  // The spikes have the top value of the range, so no neighbour exceeds them in magnitude. They
  // stand in every fifth row of column 250, which keeps them apart along the column.
  for (int i = 0; i < kRows; i += 5) v[static_cast<std::size_t>(i) * kColumns + 250] = high;
  return v;
}

// Sets the sizes and overwrites all points of the cut, which clears the result of the previous
// filter. The buffer counts from 1 and the vector from 0: At(2, 1) gets v[500].
void Load(const std::vector<std::int32_t>& v) {
  CutBuffer.CutWidthPoints = kRows;
  CutBuffer.CutHeightPoints = kColumns;
  for (int i = 1; i <= kRows; ++i)
    for (int j = 1; j <= kColumns; ++j) CutBuffer.At(i, j) = v[static_cast<std::size_t>(i - 1) * kColumns + (j - 1)];
}

// Writes the points with the column running fastest, the order numpy's reshape(R, C) expects. The
// script reads them as little-endian 32-bit integers, so the element type here and '<i4' there
// have to change together.
void Save(const std::string& file) {
  std::vector<std::int32_t> v;
  for (int i = 1; i <= kRows; ++i)
    for (int j = 1; j <= kColumns; ++j) v.push_back(CutBuffer.At(i, j));
  // The stream is a temporary, destroyed at the end of the statement, so the file is closed before
  // the script opens it.
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(v.data()),
                                              static_cast<std::streamsize>(v.size() * sizeof(std::int32_t)));
}

} // namespace

// Saves both inputs, then one file per filter run, and starts the script last, since it loads them
// all. The file names are the link between the two sides and must match the load() calls.
TEST(CutBufferFiltersNumpy, EveryFilterEqualsNumpyAndScipyOnTheSameCut) {
  testsupport::TempDir dir;
  // The second cut has no negative values because scipy's grey filters compare values, not
  // magnitudes. On such a cut both orders agree, and the script's border values, -1 and the
  // maximum plus one, can never win.
  const std::vector<std::int32_t> signedCut = Cut(7, -3000, 3000), positiveCut = Cut(11, 0, 3000);
  Load(signedCut);
  Save(dir.file("signed.bin"));
  Load(positiveCut);
  Save(dir.file("positive.bin"));
  // Reloads the input before filtering, as the filters work in place; otherwise one result would
  // feed the next.
  const auto run = [&](const std::vector<std::int32_t>& cut, const std::string& name, const auto& filter) {
    Load(cut);
    filter();
    Save(dir.file(name));
  };
  for (int size = 1; size <= 3; ++size) {
    const std::string n = std::to_string(size);
    run(signedCut, "median" + n + ".bin", [&] { FilterCutBuffer(cfMedian, size); });
    run(signedCut, "dilation" + n + ".bin", [&] { FilterCutBuffer(cfDilation, size); });
    run(signedCut, "erosion" + n + ".bin", [&] { FilterCutBuffer(cfErosion, size); });
    run(positiveCut, "pdilation" + n + ".bin", [&] { FilterCutBuffer(cfDilation, size); });
    run(positiveCut, "perosion" + n + ".bin", [&] { FilterCutBuffer(cfErosion, size); });
  }
  // Size 0 selects the line rule instead of a neighbourhood; line1 is checked as dilation, line2
  // as erosion.
  run(signedCut, "line1.bin", [] { FilterCutBuffer(cfDilation, 0); });
  run(signedCut, "line2.bin", [] { FilterCutBuffer(cfErosion, 0); });
  // Mode 0 is checked against the mean of the neighbour differences, mode 1 against the largest.
  for (int mode : {0, 1}) run(signedCut, "sharpen" + std::to_string(mode) + ".bin", [&] { SharpenCutBuffer(mode); });
  // Mode 10 is checked against division by the largest magnitude, mode 11 by the mean.
  for (int mode : {10, 11}) run(signedCut, "square" + std::to_string(mode) + ".bin", [&] { SharpenCutBuffer(mode); });
  const std::string script = dir.file("check.py");
  testsupport::WriteText(script, kScript);
  const std::string out = RunPythonScript(script + " " + dir.str());
  // Empty output skips the test when the modules are missing; with them present it goes on to fail
  // below.
  if (out.empty() && !PythonHas("numpy, scipy", dir)) GTEST_SKIP() << "/usr/bin/python3 with numpy and scipy not installed";
  ASSERT_FALSE(out.empty()) << "the script failed";
  const std::vector<double> differences = Numbers(out);
  // Five results for each of three sizes, then line rule, sharpening and squaring: 21 in all.
  // Index 7 is the erosion of size 2, and 17 is sharpening mode 0.
  ASSERT_EQ(differences.size(), 3u * 5u + 2u + 2u + 2u) << out;
  // Exact zero is fair because both sides are rounded to whole numbers.
  for (std::size_t k = 0; k < differences.size(); ++k) EXPECT_EQ(differences[k], 0) << "result " << k << ": " << out;
}
