// The 3D file operations against numpy on the bytes of the files they
// write: the spectral interpolation (numpy's FFT of the padded volume, the
// upper half of every axis moved to the top of the enlarged one, the inverse
// FFT; the values at the source's nodes kept), the exchange of the trace
// sorting (a transpose) and the normalisation by regions (constant factors
// and time-dependent curves). The source has a mean of its own in every
// trace and energy up to the highest wavenumbers.
#include "Volume3DFixture.h"

#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "model/StepGlobals.h"
#include "processing/Fk3DArray.h"
#include "volume3d/Volume3DOperations.h"

#include <cmath>
#include <filesystem>
#include <fstream>

using namespace volume3dtest;

namespace {

constexpr int kNx = 12, kNy = 10, kNz = 24;

const char* kScript = R"PY(
import sys
import numpy as np
folder = sys.argv[1]
nx, ny, nz = 12, 10, 24
def volume(name, ns, along_x=True, cx=nx, cy=ny):
    rec = np.dtype([('head', 'V154'), ('s', '<f4', (ns + 1,))])
    s = np.fromfile(folder + '/' + name, dtype=rec)['s'][:, 1:].astype(np.float64)
    if along_x:
        return s.reshape(cy, cx, ns).transpose(1, 0, 2)  # traces along x, line after line
    return s.reshape(cx, cy, ns)
def pow2(n):
    p = 1
    while p < n:
        p *= 2
    return p
def interpolate(v, f):
    mean = np.float32(v.mean())
    p = [pow2(n) for n in v.shape]
    a = np.zeros(p)
    a[:v.shape[0], :v.shape[1], :v.shape[2]] = v - mean
    F = np.fft.fftn(a)
    for axis in (2, 0, 1):
        n, k = F.shape[axis], f[axis]
        if k == 1:
            continue
        shape = list(F.shape)
        shape[axis] = n * k
        G = np.zeros(shape, dtype=complex)
        low = [slice(None)] * 3
        low[axis] = slice(0, n // 2)
        high_from = [slice(None)] * 3
        high_from[axis] = slice(n // 2, n)
        high_to = [slice(None)] * 3
        high_to[axis] = slice(n * k - (n - n // 2), n * k)
        G[tuple(low)] = F[tuple(low)]
        G[tuple(high_to)] = F[tuple(high_from)]
        F = G
    out = np.fft.ifftn(F).real * (f[0] * f[1] * f[2])
    out = out[:v.shape[0] * f[0], :v.shape[1] * f[1], :v.shape[2] * f[2]] + mean
    return np.clip(np.rint(out), -32767, 32767)
src = volume('CUBE.DAT', nz)
out = []
for name, f in (('CUBE.01T', (2, 2, 2)), ('CUBE.02T', (1, 1, 2)), ('CUBE.03T', (2, 1, 1))):
    got = volume('PROCDATA/' + name, nz * f[2], True, nx * f[0], ny * f[1])
    out.append(np.abs(got - interpolate(src, f)).max())
    # A band-limited interpolation keeps the values at the nodes it had.
    out.append(np.abs(got[::f[0], ::f[1], ::f[2]] - src).max())
flipped = volume('PROCDATA/CUBE.04T', nz, False)
out.append(np.abs(flipped - src).max())
# Regions (x from, x to, y from, y to) and factors: the first that holds a trace decides.
regions = [((2, 5, 1, 4), 0.5), ((4, 9, 3, 8), 1.75)]
factor = np.ones((nx, ny, 1))
for x in range(1, nx + 1):
    for y in range(1, ny + 1):
        for (x0, x1, y0, y1), k in regions:
            if x0 <= x <= x1 and y0 <= y <= y1:
                factor[x - 1, y - 1, 0] = k
                break
out.append(np.abs(volume('PROCDATA/CUBE.05T', nz) - src * factor).max() / np.abs(src).max())
reference = np.fromfile(folder + '/curve0.bin', dtype='<f4').astype(np.float64)
region = np.fromfile(folder + '/curve1.bin', dtype='<f4').astype(np.float64)
ratio = np.where(region > 0, reference / np.where(region > 0, region, 1), 1.0)
inside = np.zeros((nx, ny, 1), dtype=bool)
x0, x1, y0, y1 = regions[0][0]
inside[x0 - 1:x1, y0 - 1:y1] = True
expected = np.where(inside, src * ratio[None, None, :], src)
out.append(np.abs(volume('PROCDATA/CUBE.06T', nz) - expected).max() / np.abs(src).max())
print(' '.join(str(float(x)) for x in out))
)PY";

class Volume3DOperationsNumpy : public ::testing::Test {
protected:
  void SetUp() override {
    ResetVolumeTestGlobals();
    VolumeOperations = TVolumeOperationSettings{};
    NormalizeTable = TNormalizeTable{};
    StepGlobals = TStepGlobals{};
    ProcessingStatus = TProcessingStatusChannel{};
    std::filesystem::create_directories(dir.path() / "PROCDATA");
    Settings.ProjectDirectory = dir.str();
  }
  void TearDown() override {
    NormalizeTable = TNormalizeTable{};
    Fk3D = TFk3DGlobals{};
  }
  // The source cube (written once) read as the loaded primary volume.
  void Load() {
    T3DFile f;
    f.Folder = dir.str();
    f.Lines.assign(kNy, kNx);
    f.Samples = kNz;
    f.TraceIncrement = 1, f.LineIncrement = 2, f.TimeIncrement = 0.5f;
    // Smooth and rough parts, a mean of its own in every trace.
    f.Sample = [](int l, int t, int k) {
      const double v = 3000 * std::cos(0.9 * t + 0.3 * l - 0.45 * k) + 1500 * std::sin(2.1 * t * l + 1.7 * k) +
                       40.0 * (t + 3 * l) + 200;
      return static_cast<float>(std::round(v));
    };
    const std::string name = Write3DFile(f);
    ASSERT_TRUE(Read(name));
    Volume3DState.Volume3DFileName[1] = name;
  }
  testsupport::TempDir dir;
};

void WriteCurve(const std::string& file, const std::vector<float>& curve) {
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(curve.data() + 1),
                                              static_cast<std::streamsize>((curve.size() - 1) * sizeof(float)));
}

} // namespace

TEST_F(Volume3DOperationsNumpy, InterpolationFlipAndNormalisationEqualNumpyOnTheFiles) {
  const std::pair<int, std::array<int, 3>> interpolations[] = {{1, {2, 2, 2}}, {2, {1, 1, 2}}, {3, {2, 1, 1}}};
  for (const auto& [label, f] : interpolations) {
    Load();
    StepGlobals.ProcessingLabel = label;
    Interpolate3DFile(f[0], f[1], f[2], Volume3DState.Volume3D, 1);
    ASSERT_FALSE(ProcessingStatus.CancelRequested) << label;
  }
  Load();
  StepGlobals.ProcessingLabel = 4;
  ASSERT_TRUE(WriteFlipXYSorted3DFile(Volume3DState.Volume3D, 1));
  // Constant factors of two overlapping regions.
  Load();
  NormalizeTable.Regions[1] = TNormalizeRegion{2, 5, 1, 4, 1, kNz, 0.5f, 0, nullptr};
  NormalizeTable.Regions[2] = TNormalizeRegion{4, 9, 3, 8, 1, kNz, 1.75f, 0, nullptr};
  StepGlobals.ProcessingLabel = 5;
  WriteNormalized3DFile(Volume3DState.Volume3D, 1);
  // Time-dependent: the reference curve over region 1's curve, 1 where that is 0.
  Load();
  auto reference = std::make_shared<std::vector<float>>(kNz + 1, 0.0f);
  auto region = std::make_shared<std::vector<float>>(kNz + 1, 0.0f);
  for (int s = 1; s <= kNz; ++s) {
    (*reference)[static_cast<std::size_t>(s)] = 100.0f + 7.0f * s;
    (*region)[static_cast<std::size_t>(s)] = s % 5 == 0 ? 0.0f : 150.0f - 3.0f * s;
  }
  WriteCurve(dir.file("curve0.bin"), *reference);
  WriteCurve(dir.file("curve1.bin"), *region);
  NormalizeTable.NormalizeMode = 1;
  NormalizeTable.Regions[0].Curve = reference;
  NormalizeTable.Regions[1] = TNormalizeRegion{2, 5, 1, 4, 1, kNz, 1, 0, region};
  NormalizeTable.Regions[2] = TNormalizeRegion{};
  StepGlobals.ProcessingLabel = 6;
  WriteNormalized3DFile(Volume3DState.Volume3D, 1);

  const std::string script = dir.file("check.py");
  testsupport::WriteText(script, kScript);
  const std::string out = RunPythonScript(script + " " + dir.str());
  if (out.empty() && !PythonHas("numpy", dir)) GTEST_SKIP() << "/usr/bin/python3 with numpy not installed";
  ASSERT_FALSE(out.empty()) << "the script failed";
  const std::vector<double> d = Numbers(out);
  ASSERT_EQ(d.size(), 9u) << out;
  // Interpolations: the nearest integers of numpy's values (a float rounding
  // may tip a half), and the source values at the source's nodes; the flip
  // exactly; the normalisations to float rounding.
  for (int k = 0; k < 6; ++k) EXPECT_LE(d[static_cast<std::size_t>(k)], 1.0) << k << ": " << out;
  EXPECT_EQ(d[6], 0) << out;
  EXPECT_LE(d[7], 1e-6) << out;
  EXPECT_LE(d[8], 1e-6) << out;
}
