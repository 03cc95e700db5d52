// The shift and normalize tables of 3D cuts: the normalize factors and
// curves against numpy (mean |value| per sample, scipy's median filter),
// their use on a cut, and both project files against bytes written by
// python's struct at the documented offsets.
#include "Volume3DFixture.h"

#include "model/Settings.h"
#include "processing/TraceResamplingSteps.h"
#include "volume3d/Normalize3DCuts.h"
#include "volume3d/Shift3DCutTable.h"
#include "volume3d/Volume3DOperations.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

using namespace volume3dtest;

namespace {

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

class CutTables : public ::testing::Test {
protected:
  void SetUp() override {
    ResetVolumeTestGlobals();
    NormalizeTable = TNormalizeTable{};
    ClearShift3DCutTable();
    Settings.ProjectDirectory = dir.str();
  }
  void TearDown() override {
    NormalizeTable = TNormalizeTable{};
    ClearShift3DCutTable();
  }
  // nx × ny traces of ns samples, seeded values in ±3000 with a
  // trace-dependent level so that boxes differ.
  void MakeVolume(int nx, int ny, int ns) {
    ASSERT_TRUE(volume.Allocate(nx, ny, ns));
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> d(-3000, 3000);
    values.clear();
    for (int x = 1; x <= nx; ++x)
      for (int y = 1; y <= ny; ++y)
        for (int k = 1; k <= ns; ++k) {
          const int v = d(rng) * (x <= nx / 2 ? 1 : 3) / 4;
          volume[x][y][k] = static_cast<std::int16_t>(v);
          values += std::to_string(v) + ",";
        }
  }
  std::vector<double> Numpy(const std::string& body) {
    const std::string script = dir.file("check.py");
    testsupport::WriteText(script, "import numpy as np\nfrom scipy import ndimage\nimport struct, sys\n"
                                   "v = np.array([" + values + "], dtype=np.int64)\n" + body);
    return Numbers(RunPythonScript(script));
  }

  testsupport::TempDir dir;
  T3DSmallIntArray volume;
  std::string values;
};

TEST_F(CutTables, MeanCurvesAndFactorsAgreeWithNumpy) {
  if (!PythonHas("numpy, scipy.ndimage", dir)) GTEST_SKIP() << "numpy/scipy not available";
  constexpr int nx = 6, ny = 5, ns = 40;
  MakeVolume(nx, ny, ns);
  EnsureNormalize3DCurves();
  ResetNormalize3DTable(ns);
  auto& box = NormalizeTable.Regions[1];
  box.XFrom = 4, box.XTo = 6, box.YFrom = 2, box.YTo = 4, box.ZFrom = 5, box.ZTo = 30;
  // Mode 0: the z window limits both means.
  GenerateNormalize3DBox(1, volume, 0.5f);
  const std::vector<double> f0 = Numpy("v = v.reshape(6, 5, 40)\n"
                                       "m0 = np.abs(v[:, :, 4:30]).mean()\n"
                                       "m1 = np.abs(v[3:6, 1:4, 4:30]).mean()\n"
                                       "print(m0 / m1)\n");
  ASSERT_EQ(f0.size(), 1u);
  EXPECT_NEAR(box.Factor, f0[0], 1e-5 * f0[0]);
  // Mode 1: whole traces, curves smoothed by a running median of
  // L = round(1.5 / 0.5) + 1 = 4, over -(L div 2)..+(L div 2): 5 samples.
  NormalizeTable.NormalizeMode = 1;
  box.SmoothLength = 1.5f;
  box.Factor = 1;
  GenerateNormalize3DBox(1, volume, 0.5f);
  const std::vector<double> curves = Numpy("v = v.reshape(6, 5, 40)\n"
                                           "c0 = np.abs(v).mean(axis=(0, 1))\n"
                                           "c1 = np.abs(v[3:6, 1:4, :]).mean(axis=(0, 1))\n"
                                           "f = c0.mean() / c1.mean()\n"
                                           "s0 = ndimage.median_filter(c0, size=5, mode='nearest')\n"
                                           "s1 = ndimage.median_filter(c1, size=5, mode='nearest')\n"
                                           "print(f, ' '.join(map(str, s0)), ' '.join(map(str, s1)))\n");
  ASSERT_EQ(curves.size(), 1u + 2 * ns);
  EXPECT_NEAR(box.Factor, curves[0], 1e-5 * curves[0]);
  for (int k = 1; k <= ns; ++k) {
    EXPECT_NEAR((*NormalizeTable.Regions[0].Curve)[k], curves[k], 1e-3) << k;
    EXPECT_NEAR((*box.Curve)[k], curves[ns + k], 1e-3) << k;
  }
}

TEST_F(CutTables, NormalizeRules) {
  MakeVolume(4, 3, 8);
  EnsureNormalize3DCurves();
  ResetNormalize3DTable(8);
  auto& box = NormalizeTable.Regions[1];
  // Generate over the whole x-y area gives 1.
  box.XFrom = 1, box.XTo = 4, box.YFrom = 1, box.YTo = 3;
  box.Factor = 5;
  GenerateNormalize3DBox(1, volume, 1);
  EXPECT_FLOAT_EQ(box.Factor, 1.0f);
  // A box of mean 0 keeps its factor.
  for (int y = 1; y <= 3; ++y)
    for (int k = 1; k <= 8; ++k) volume[4][y][k] = 0;
  box.XFrom = box.XTo = 4;
  box.Factor = 2.5f;
  GenerateNormalize3DBox(1, volume, 1);
  EXPECT_FLOAT_EQ(box.Factor, 2.5f);
  // Ranges from a hostile file are clamped where they index the volume.
  box.XFrom = -100, box.XTo = 1 << 30, box.ZFrom = -5, box.ZTo = 1 << 30;
  GenerateNormalize3DBox(1, volume, 1);
  EXPECT_FLOAT_EQ(box.Factor, 1.0f);

  // On an x-cut (cut = x, h = y, v = sample): mode 0 multiplies and rounds,
  // points in no box stay; mode 1 uses reference / curve per sample.
  box.XFrom = 2, box.XTo = 2, box.YFrom = 2, box.YTo = 3, box.Factor = 1.5f;
  const auto fill = [] {
    CutBuffer.CutWidthPoints = 3, CutBuffer.CutHeightPoints = 4;
    for (int h = 1; h <= 3; ++h)
      for (int v = 1; v <= 4; ++v) CutBuffer.At(h, v) = 10 * h + v;
  };
  fill();
  ApplyNormalize3DToCut(CutBuffer, TNormalizeCutAxes::XCut, 2, 3, 4);
  EXPECT_EQ(CutBuffer.At(1, 1), 11);
  EXPECT_EQ(CutBuffer.At(2, 1), 32); // 21 × 1.5 = 31.5, halves to even
  EXPECT_EQ(CutBuffer.At(3, 4), 51);
  fill();
  ApplyNormalize3DToCut(CutBuffer, TNormalizeCutAxes::XCut, 3, 3, 4);
  EXPECT_EQ(CutBuffer.At(2, 1), 21);
  NormalizeTable.NormalizeMode = 1;
  (*NormalizeTable.Regions[0].Curve)[2] = 6;
  (*box.Curve)[2] = 3;
  (*box.Curve)[3] = 0; // no curve value: factor 1
  fill();
  ApplyNormalize3DToCut(CutBuffer, TNormalizeCutAxes::XCut, 2, 3, 4);
  EXPECT_EQ(CutBuffer.At(2, 2), 44);
  EXPECT_EQ(CutBuffer.At(2, 3), 23);
  EXPECT_EQ(CutBuffer.At(1, 2), 12);
  // Slices: h is x, v is y, the cut the sample.
  fill();
  ApplyNormalize3DToCut(CutBuffer, TNormalizeCutAxes::Slice, 2, 3, 4);
  EXPECT_EQ(CutBuffer.At(2, 2), 44);
  EXPECT_EQ(CutBuffer.At(2, 4), 24);
  EXPECT_EQ(CutBuffer.At(1, 2), 12);
}

// The scaled cut against numpy: the product in double, clipped to int32 and
// rounded halves to even, for both modes, with sample values from small
// (exact halves) to the int32 extremes and factors that clip. The height
// is not a multiple of the vector width, so the tail is checked too.
TEST_F(CutTables, ScaledCutsAgreeWithNumpyRounding) {
  if (!PythonHas("numpy", dir)) GTEST_SKIP() << "numpy not available";
  constexpr int width = 7, height = 37, cut = 3;
  EnsureNormalize3DCurves();
  ResetNormalize3DTable(height);
  auto& wide = NormalizeTable.Regions[1];
  wide.XFrom = 1, wide.XTo = 3, wide.YFrom = 1, wide.YTo = 5, wide.Factor = 2.5f;
  auto& huge = NormalizeTable.Regions[2];
  huge.XFrom = 4, huge.XTo = 5, huge.YFrom = 1, huge.YTo = 5, huge.Factor = -3.0e9f;
  // Columns 6 and 7 lie in no box.
  std::mt19937 rng(5);
  std::uniform_int_distribution<std::int64_t> any(INT32_MIN, INT32_MAX);
  std::uniform_int_distribution<int> small(-1001, 1001);
  std::vector<std::int32_t> input(width * height);
  for (int h = 1; h <= width; ++h)
    for (int v = 1; v <= height; ++v) {
      std::int32_t value = h % 2 ? small(rng) : static_cast<std::int32_t>(any(rng));
      if (v == 1) value = INT32_MIN;
      if (v == 2) value = INT32_MAX;
      input[(h - 1) * height + (v - 1)] = value;
    }
  for (int k = 0; k <= height; ++k) {
    (*NormalizeTable.Regions[0].Curve)[k] = 0.5f * (k % 7 + 1);
    (*wide.Curve)[k] = 0.25f * (k % 5);   // 0: factor 1
    (*huge.Curve)[k] = k % 3 ? 1.0f / 1024 : 3.0f;
  }
  std::string list;
  for (std::int32_t v : input) list += std::to_string(v) + ",";
  const auto run = [&](std::int32_t mode) {
    NormalizeTable.NormalizeMode = mode;
    for (int h = 1; h <= width; ++h)
      for (int v = 1; v <= height; ++v) CutBuffer.At(h, v) = input[(h - 1) * height + (v - 1)];
    ApplyNormalize3DToCut(CutBuffer, TNormalizeCutAxes::YCut, cut, width, height);
    const std::vector<double> expected =
        Numpy("x = np.array([" + list + "], dtype=np.float64).reshape(7, 37)\n"
              "k = np.arange(1, 38)\n"
              "ref = (0.5 * (k % 7 + 1)).astype(np.float32).astype(np.float64)\n"
              "curves = [(0.25 * (k % 5)), np.where(k % 3 != 0, 1.0 / 1024, 3.0)]\n"
              "f = np.ones((7, 37))\n"
              "for i, (cols, c, factor) in enumerate([(slice(0, 3), curves[0], 2.5), (slice(3, 5), curves[1], -3.0e9)]):\n"
              "    c = c.astype(np.float32).astype(np.float64)\n"
              "    f[cols] = np.where(c > 0, ref / np.where(c > 0, c, 1), 1.0) if " + std::to_string(mode) +
              " else np.float64(np.float32(factor))\n"
              "y = np.rint(np.clip(x * f, -2.0 ** 31, 2.0 ** 31 - 1))\n"
              "print(' '.join(str(int(a)) for a in y.ravel()))\n");
    ASSERT_EQ(expected.size(), input.size());
    for (int h = 1; h <= width; ++h)
      for (int v = 1; v <= height; ++v)
        EXPECT_EQ(CutBuffer.At(h, v), static_cast<std::int64_t>(expected[(h - 1) * height + (v - 1)]))
            << "mode " << mode << " h " << h << " v " << v << " of " << input[(h - 1) * height + (v - 1)];
  };
  run(0);
  run(1);
}

TEST_F(CutTables, ShiftFileMatchesPythonStruct) {
  auto& t = TraceResampling.Shift3DCutTable;
  t[0] = {5, 9, 0.25f, 0, 0};
  t[1] = {2, 40, -1.5f, 0, 1};
  t[99] = {100, 200, 3.0f, 0, 1};
  const std::string path = Shift3DCutFilePath();
  ASSERT_TRUE(WriteShift3DCutFile(path));
  const std::string ours = Bytes(path);
  EXPECT_EQ(ours.size(), 2000u);
  if (PythonHas("struct", dir)) {
    const std::string py = dir.file("shift.bin");
    testsupport::WriteText(dir.file("shift.py"),
                           "import struct\nrows = [(0, 0, 0.0, 0)] * 100\n"
                           "rows[0] = (5, 9, 0.25, 0)\nrows[1] = (2, 40, -1.5, 1)\nrows[99] = (100, 200, 3.0, 1)\n"
                           "open('" + py + "', 'wb').write(b''.join(struct.pack('<iidi', *r) for r in rows))\n"
                           "print(1)\n");
    ASSERT_EQ(RunPythonScript(dir.file("shift.py")), "1\n");
    EXPECT_EQ(ours, Bytes(py));
  }
  ClearShift3DCutTable();
  ASSERT_TRUE(ReadShift3DCutFile(path));
  EXPECT_EQ(t[1].First, 2);
  EXPECT_EQ(t[1].Last, 40);
  EXPECT_FLOAT_EQ(t[1].Shift, -1.5f);
  EXPECT_EQ(t[1].Flag, 1);
  EXPECT_EQ(t[99].Last, 200);
  // A short file fills the rows it covers; the rest stay.
  WriteBytes(path, ours.substr(0, 30));
  t[1] = {7, 7, 7, 0, 0};
  t[0] = {};
  ASSERT_TRUE(ReadShift3DCutFile(path));
  EXPECT_EQ(t[0].First, 5);
  EXPECT_EQ(t[1].First, 7);
  // A missing file changes nothing.
  EXPECT_FALSE(ReadShift3DCutFile(dir.file("none.fil")));
  EXPECT_EQ(t[0].Last, 9);
}

TEST_F(CutTables, NormalizeFileMatchesPythonStructWithAndWithoutCurves) {
  auto& t = NormalizeTable;
  t.NormalizeMode = 1;
  t.Regions[3] = {1, 2, 3, 4, 5, 6, 1.25f, 0.5f, nullptr};
  const std::string path = Normalize3DCutFilePath();
  ASSERT_TRUE(WriteNormalize3DCutFile(path));
  const std::string plain = Bytes(path);
  EXPECT_EQ(plain.size(), 400u);
  if (PythonHas("struct", dir)) {
    const std::string py = dir.file("norm.bin");
    testsupport::WriteText(dir.file("norm.py"),
                           "import struct\nb = struct.pack('<i', 1)\n"
                           "for r in range(11):\n"
                           "  rec = (1, 2, 3, 4, 5, 6, 1.25, 0.5) if r == 3 else (0, 0, 0, 0, 0, 0, 1.0, 0.0)\n"
                           "  b += struct.pack('<6iffi', *rec, 0)\n"
                           "open('" + py + "', 'wb').write(b)\nprint(1)\n");
    ASSERT_EQ(RunPythonScript(dir.file("norm.py")), "1\n");
    EXPECT_EQ(plain, Bytes(py));
  }
  EnsureNormalize3DCurves();
  (*t.Regions[3].Curve)[0] = 0.5f;
  (*t.Regions[3].Curve)[65536] = 9.0f;
  ASSERT_TRUE(WriteNormalize3DCutFile(path));
  const std::string full = Bytes(path);
  ASSERT_EQ(full.size(), 2884028u);
  // Record 3's curve starts after the mode, four records with their curves
  // and its own 36 bytes.
  float first = 0;
  std::memcpy(&first, full.data() + 4 + 3 * (36 + 262148) + 36, 4);
  EXPECT_FLOAT_EQ(first, 0.5f);

  // Round trip; then a curve announced while none is in memory is skipped
  // and the records after it are still read.
  t = TNormalizeTable{};
  EnsureNormalize3DCurves();
  ASSERT_TRUE(ReadNormalize3DCutFile(path));
  EXPECT_EQ(t.NormalizeMode, 1);
  EXPECT_EQ(t.Regions[3].ZTo, 6);
  EXPECT_FLOAT_EQ((*t.Regions[3].Curve)[65536], 9.0f);
  t = TNormalizeTable{};
  ASSERT_TRUE(ReadNormalize3DCutFile(path));
  EXPECT_FALSE(t.Regions[3].Curve);
  EXPECT_EQ(t.Regions[3].YFrom, 3);
  EXPECT_FLOAT_EQ(t.Regions[3].Factor, 1.25f);
  // A 400-byte file gives ranges and factors and no curves.
  t = TNormalizeTable{};
  WriteBytes(path, plain);
  ASSERT_TRUE(ReadNormalize3DCutFile(path));
  EXPECT_EQ(t.Regions[3].XTo, 2);
  EXPECT_FALSE(Normalize3DCurvesExist());
  // A short file fills only what it covers.
  t = TNormalizeTable{};
  t.Regions[5].XTo = 77;
  WriteBytes(path, plain.substr(0, 4 + 4 * 36 + 10));
  ASSERT_TRUE(ReadNormalize3DCutFile(path));
  EXPECT_EQ(t.Regions[3].XTo, 2);
  EXPECT_EQ(t.Regions[5].XTo, 77);
  EXPECT_FALSE(ReadNormalize3DCutFile(dir.file("none.fil")));
}

TEST_F(CutTables, FailedWritesLeaveTheTargetAsItWas) {
  // A folder stands where the file should go: the finished scratch file
  // cannot replace it, and nothing of it is left behind.
  const std::string path = dir.file("target.fil");
  std::filesystem::create_directory(path);
  WriteBytes(path + "/inside", "old");
  EXPECT_FALSE(WriteShift3DCutFile(path));
  EXPECT_FALSE(WriteNormalize3DCutFile(path));
  EXPECT_EQ(Bytes(path + "/inside"), "old");
  int entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) entries += e.path().filename() != "check.py";
  EXPECT_EQ(entries, 1);
}

} // namespace
