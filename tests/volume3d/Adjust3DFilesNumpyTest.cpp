// Adjusting two 3D files against numpy on the bytes: numpy places every
// trace of both source files at its ground position on the common raster
// (the union of the extents, zeros elsewhere, the sorting of the first file)
// and compares the two written files with it, trace by trace, with their
// line numbers.
#include "Volume3DFixture.h"

#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "model/StepGlobals.h"
#include "volume3d/Adjust3DFiles.h"
#include "volume3d/Volume3DOperations.h"

#include <filesystem>

using namespace volume3dtest;

namespace {

// The value of ground point (x, y) at sample k, the same in both files.
float Ground(int x, int y, int k) { return static_cast<float>((x * 7919 + (y + 5) * 1049 + k * 31) % 20000 - 10000); }

const char* kScript = R"PY(
import sys
import numpy as np
folder = sys.argv[1]
ns = 6
def records(name):
    rec = np.dtype([('head', 'V154'), ('s', '<f4', (ns + 1,))])
    r = np.fromfile(name, dtype=rec)
    raw = np.frombuffer(r['head'].tobytes(), dtype=np.uint8).reshape(len(r), 154)
    return r['s'][:, 1:].astype(np.float64), raw[:, 12:16].copy().view('<i4').ravel()
# The common raster: x 0..20, y -1..3 at 1 m.
X0, NX, Y0, NY = 0, 21, -1, 5
def place(samples, positions):
    grid = np.zeros((NX, NY, ns))
    for s, (x, y) in zip(samples, positions):
        grid[x - X0, y - Y0] = s
    return grid
a, _ = records(folder + '/AREA.DAT')  # along x: 3 lines (y 0..2) of 11 traces (x 0..10)
pa = [(x, y) for y in range(0, 3) for x in range(0, 11)]
b, _ = records(folder + '/AREB.DAT')  # along y: 16 lines (x 5..20) of 5 traces (y -1..3)
pb = [(x, y) for x in range(5, 21) for y in range(-1, 4)]
out = []
for name, expected in (('AREA.08T', place(a, pa)), ('AREB.08T', place(b, pb))):
    s, ens = records(folder + '/PROCDATA/' + name)
    out.append(len(s))
    # the sorting of the first file: lines of constant y, traces along x
    got = s.reshape(NY, NX, ns).transpose(1, 0, 2)
    out.append(np.abs(got - expected).max())
    out.append(np.abs(ens.reshape(NY, NX) - np.arange(1, NY + 1)[:, None]).max())
print(' '.join(str(float(v)) for v in out))
)PY";

} // namespace

TEST(Adjust3DFilesNumpy, BothFilesLandOnTheCommonRasterAsNumpyPlacesThem) {
  testsupport::TempDir dir;
  ResetVolumeTestGlobals();
  AdjustPanel = TAdjustPanel{};
  AdjustPanel.UpdateTraceheaderCoordinates = false;
  AdjustHooks = TAdjustHooks{};
  StepGlobals = TStepGlobals{};
  ProcessingStatus = TProcessingStatusChannel{};
  VolumeOperations = TVolumeOperationSettings{};
  std::filesystem::create_directories(dir.path() / "PROCDATA");
  Settings.ProjectDirectory = dir.str();
  // A: along x, x 0..10, y 0..2. B: along y, x 5..20 (its lines), y -1..3.
  T3DFile a;
  a.Folder = dir.str();
  a.Name = "AREA.DAT";
  a.Samples = 6;
  a.TraceIncrement = a.LineIncrement = 1;
  a.Lines = {11, 11, 11};
  a.Sample = [](int l, int t, int k) { return Ground(t - 1, l - 1, k); };
  T3DFile b = a;
  b.Name = "AREB.DAT";
  b.Direction = "Y", b.ConstantDirection = "X";
  b.ProfileStart = -1, b.CrossStart = 5;
  b.Lines = std::vector<int>(16, 5);
  b.Sample = [](int l, int t, int k) { return Ground(4 + l, t - 2, k); };
  Volume3DState.Volume3DFileName[1] = Write3DFile(a);
  Volume3DState.Volume3DFileName[2] = Write3DFile(b);
  ShowAdjustSelect3DFilesInformations();
  EXPECT_EQ(AdjustPanel.XStart, "0");
  EXPECT_EQ(AdjustPanel.XEnd, "20");
  EXPECT_EQ(AdjustPanel.YStart, "-1");
  EXPECT_EQ(AdjustPanel.YEnd, "3");
  AdjustPanel.ProcessingLabel = 8;
  AdjustStartClick();
  ASSERT_EQ(Volume3DState.Volume3DFileName[2], (dir.path() / "PROCDATA" / "AREB.08T").string())
      << platform::Dialogs::LastText();

  const std::string script = dir.file("check.py");
  testsupport::WriteText(script, kScript);
  const std::string out = RunPythonScript(script + " " + dir.str());
  if (out.empty() && !PythonHas("numpy", dir)) GTEST_SKIP() << "/usr/bin/python3 with numpy not installed";
  ASSERT_FALSE(out.empty()) << "the script failed";
  // Per file: 105 traces, no sample off, every line numbered.
  EXPECT_EQ(Numbers(out), (std::vector<double>{105, 0, 0, 105, 0, 0})) << out;
}
