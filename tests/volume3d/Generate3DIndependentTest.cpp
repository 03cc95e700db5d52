// The 3D generation and the time slices against numpy: numpy builds a
// volume v(x, y, z) = a(x, z) + b·y of its own, reads the files the builds
// wrote record by record (154-byte trace header, float samples 0..ns) and
// compares them with what the volume says they must hold. The lines given
// to the builds are cut from the same formula along x, their traces on the
// raster nodes.
#include "Generate3DLinesFixture.h"

#include "volume3d/Generate3DFromLines.h"
#include "volume3d/TimeSliceGeneration.h"

#include <cmath>

using namespace volume3dtest;

namespace {

constexpr int kNx = 12, kNy = 7, kNz = 10, kSliceSample = 4;
constexpr float kIx = 2, kIy = 3, kDt = 0.5f;

// The same formula as the script's (x, y, z from 1).
float V(int x, int y, int z) {
  return static_cast<float>(2000 + std::lround(1000 * std::sin(0.7 * x + 0.37 * z)) + 40 * y);
}

const char* kScript = R"PY(
import sys
import numpy as np
nx, ny, nz = 12, 7, 10
x = np.arange(1, nx + 1)[:, None, None]
y = np.arange(1, ny + 1)[None, :, None]
z = np.arange(1, nz + 1)[None, None, :]
# np.round halves to even; 1000*sin never lands on a half here.
v = (2000 + np.round(1000 * np.sin(0.7 * x + 0.37 * z)) + 40 * y).astype(np.int64)

def records(name, ns):
    rec = np.dtype([('head', 'V154'), ('s', '<f4', (ns + 1,))])
    r = np.fromfile(name, dtype=rec)
    raw = np.frombuffer(r['head'].tobytes(), dtype=np.uint8).reshape(len(r), 154)
    ens = raw[:, 12:16].copy().view('<i4').ravel()
    return r['s'][:, 1:].astype(np.float64), ens

def cube(name):
    s, ens = records(name, nz)
    # traces run line after line: [y][x][z]
    return s.reshape(ny, nx, nz).transpose(1, 0, 2), ens.reshape(ny, nx)

full, ens = cube(sys.argv[1])
print(int(np.abs(full - np.rint(v)).max()), int(np.abs(ens - np.arange(1, ny + 1)[:, None]).max()))
half, _ = cube(sys.argv[2])
print(int(np.abs(half - v).max()))
# type 0: line j starts (j % 3) traces later and is 8 traces long
s, ens = records(sys.argv[3], nz)
length = 8 + 2
expect = np.zeros((ny, length, nz))
for j in range(1, ny + 1):
    shift = j % 3
    expect[j - 1, shift:shift + 8, :] = v[shift:shift + 8, j - 1, :]
got = s.reshape(ny, length, nz)
print(int(np.abs(got - expect).max()), int(np.abs(ens.reshape(ny, length) - np.arange(1, ny + 1)[:, None]).max()))
# the slice "no summing" at sample 4: traces are x, samples y
s, _ = records(sys.argv[4], ny)
print(int(np.abs(s - v[:, :, 3]).max()), s.shape[0], s.shape[1])
)PY";

std::vector<std::string> WriteFullLines(const TGenerationProject& project, bool everySecond) {
  std::vector<std::string> names;
  for (int j = 1; j <= kNy; ++j) {
    if (everySecond && j % 2 == 0) continue;
    TLine l;
    l.Name = "L" + std::to_string(j) + ".DAT";
    l.Traces = kNx;
    l.Samples = kNz;
    l.TraceIncrement = kIx;
    l.TimeIncrement = kDt;
    l.Y0 = (j - 1) * static_cast<double>(kIy);
    l.Sample = [j](int t, int k) { return V(t, j, k); };
    WriteLine(project.Lines, l);
    names.push_back(l.Name);
  }
  return names;
}

void SetRaster(float rx, float ry) {
  auto& p = TimeSliceParameters;
  p.XStart = 0, p.XEnd = (kNx - 1) * static_cast<double>(kIx);
  p.YStart = 0, p.YEnd = (kNy - 1) * static_cast<double>(kIy);
  p.XRaster = kIx, p.YRaster = kIy;
  p.XInterpolation = rx, p.YInterpolation = ry;
  p.TimeEnd = (kNz - 1) * kDt;
}

} // namespace

TEST(Generate3DIndependent, BuildsAndSlicesEqualNumpysVolume) {
  TGenerationProject project;
  platform::Dialogs::EnableTestMode();
  platform::Dialogs::Reset();

  TGenerate3DRun run;
  run.LineDirectory = project.Lines;
  run.Lines = WriteFullLines(project, false);
  run.ConstructionType = 1;
  run.OutputDataFile = project.Rohdata("FULL.DAT");
  SetRaster(kIx, kIy); // hx = hy = 0
  bool failed = true;
  BuildInterpolated3DFile(run, failed);
  ASSERT_FALSE(failed) << platform::Dialogs::LastText();

  // Every second line left out; hy = 1 fills the gaps with the neighbours' mean.
  const TGenerationProject* p = &project;
  std::filesystem::remove_all(project.Lines);
  std::filesystem::create_directories(project.Lines);
  run.Lines = WriteFullLines(*p, true);
  run.OutputDataFile = project.Rohdata("HALF.DAT");
  SetRaster(kIx, 2 * kIy);
  BuildInterpolated3DFile(run, failed);
  ASSERT_FALSE(failed) << platform::Dialogs::LastText();

  // Type 0: lines of 8 traces starting (j mod 3) traces along.
  std::filesystem::remove_all(project.Lines);
  std::filesystem::create_directories(project.Lines);
  TGenerate3DRun stack;
  stack.LineDirectory = project.Lines;
  stack.ConstructionType = 0;
  stack.LineIncrement = kIy;
  stack.OutputDataFile = project.Rohdata("STACK.DAT");
  for (int j = 1; j <= kNy; ++j) {
    TLine l;
    l.Name = "S" + std::to_string(j) + ".DAT";
    l.Samples = kNz;
    l.TraceIncrement = kIx;
    l.TimeIncrement = kDt;
    const int shift = j % 3;
    l.X0 = shift * static_cast<double>(kIx);
    l.Y0 = (j - 1) * static_cast<double>(kIy);
    l.Sample = [j, shift](int t, int k) { return V(t + shift, j, k); };
    WriteLine(project.Lines, l);
    stack.Lines.push_back(l.Name);
  }
  // The longest line reaches the shift of 2 plus 8 traces.
  const TEquidistantResult stacked = BuildEquidistant3DFile(stack);
  ASSERT_TRUE(stacked.Done) << platform::Dialogs::LastText();
  ASSERT_EQ(stacked.ListLines.size(), static_cast<std::size_t>(kNy));
  EXPECT_EQ(stacked.ListLines[1], "S2.DAT / profiledir.-start:0 / profile-const.:3");

  // A slice "no summing" of the full lines at sample 4 (t = 4 · dt, as the
  // window starts at Round((t - start) / dt)).
  std::filesystem::remove_all(project.Lines);
  std::filesystem::create_directories(project.Lines);
  TTimeSliceRun slice;
  slice.LineDirectory = project.Lines;
  slice.Lines = WriteFullLines(project, false);
  SetRaster(kIx, kIy);
  TimeSliceParameters.Summing = 3;
  TimeSliceParameters.SliceCount = 1;
  TimeSliceParameters.TimeBegin = TimeSliceParameters.TimeEnd = kSliceSample * kDt;
  std::int32_t count = kNy;
  RunTimeSliceGeneration(slice, count, failed);
  ASSERT_FALSE(failed) << platform::Dialogs::LastText();
  const std::string sliceFile = ProjectTree.GeneratedDataFileName;

  const std::string script = project.Dir.file("check.py");
  testsupport::WriteText(script, kScript);
  const std::string out = RunPythonScript(script + " " + project.Rohdata("FULL.DAT") + " " +
                                          project.Rohdata("HALF.DAT") + " " + project.Rohdata("STACK.DAT") + " " +
                                          sliceFile);
  if (out.empty() && !PythonHas("numpy", project.Dir)) GTEST_SKIP() << "/usr/bin/python3 with numpy not installed";
  ASSERT_FALSE(out.empty()) << "numpy failed";
  // Full rebuild and ensembles; the half set; the stack and its ensembles; the slice and its shape.
  EXPECT_EQ(Numbers(out), (std::vector<double>{0, 0, 0, 0, 0, 0, kNx, kNy})) << out;
}
