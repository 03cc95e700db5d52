// "3D-project/reconstr.": cell sizes and blocks, a strong reflector patch
// over weak noise reconstructed in its cell and nowhere else, the step on a
// 3D file through the trace-editing dispatcher, and the memory mode on a
// 16-bit volume.
#include "SectionFilterFixture.h"
#include "Volume3DLayout.h"

#include "processing/Fk3DArray.h"
#include "processing/Projection3D.h"

#include <cmath>
#include <set>

namespace {

using namespace sectiontest;
using volume3dlayout::Lines;

TEST(Projection3DCells, SizesBelowTenUseTenTheDirectionsSetOneAndTheVolumeBounds) {
  Header = THeaderGlobals{};
  Header.TraceIncrement = Header.LineIncrement = 0.1f;
  Header.TimeIncrement = 0.5f;
  const struct {
    int directions, nx, ny, ns;
    TProjectionCells want;
  } cases[] = {
      {0, 50, 50, 100, {10, 10, 10}}, {1, 50, 50, 100, {10, 10, 1}}, {2, 50, 50, 100, {10, 1, 10}},
      {3, 50, 50, 100, {1, 10, 10}},  {0, 5, 7, 3, {5, 7, 3}},
  };
  for (const auto& c : cases) {
    // A cell of 0 wavelengths: below 10 in every direction.
    const TProjectionCells got = ProjectionCellSizes({0, c.directions, 100, 0.1f, 1.5f, 2}, c.nx, c.ny, c.ns);
    EXPECT_EQ(got.Cx, c.want.Cx) << c.directions;
    EXPECT_EQ(got.Cy, c.want.Cy) << c.directions;
    EXPECT_EQ(got.Ct, c.want.Ct) << c.directions;
  }
  Header = THeaderGlobals{};
}

TEST(Projection3DCells, BlocksEndWithAnOverlappingOneWhenTheyLeaveARest) {
  EXPECT_EQ(ProjectionBlockStarts(25, 10), (std::vector<std::int32_t>{1, 11, 16}));
  EXPECT_EQ(ProjectionBlockStarts(20, 10), (std::vector<std::int32_t>{1, 11}));
  EXPECT_EQ(ProjectionBlockStarts(7, 7), (std::vector<std::int32_t>{1}));
}

// 20 x 20 traces of 40 samples: weak noise of one energy in every trace
// (alternating sign), and a short wavelet 500, 1000, 500 at samples 14..16
// on positions and lines 1..10 (its envelope reaches every sample, a lone
// spike's would miss every second one).
constexpr int kN = 20, kNs = 40;
float Patch(int x, int y, int t) { // from 1
  const float noise = ((x + y + t) % 2 ? 0.01f : -0.01f);
  const bool patch = x <= 10 && y <= 10;
  return noise + (patch && t == 15 ? 1000.0f : patch && (t == 14 || t == 16) ? 500.0f : 0.0f);
}

std::vector<float> PatchVolume() {
  std::vector<float> v(static_cast<std::size_t>(kN) * kN * kNs);
  for (int x = 1; x <= kN; ++x)
    for (int y = 1; y <= kN; ++y)
      for (int t = 1; t <= kNs; ++t) v[((x - 1) * kN + (y - 1)) * kNs + (t - 1)] = Patch(x, y, t);
  return v;
}

class Projection3D : public SectionFilterProject {
protected:
  void SetUp() override {
    SectionFilterProject::SetUp();
    Header.TraceIncrement = Header.LineIncrement = 0.1f;
    Header.TimeIncrement = 0.5f;
  }
  void TearDown() override {
    FkMemoryHooks = TFkMemoryHooks{};
    SectionFilterProject::TearDown();
  }
};

TEST_F(Projection3D, AReflectorPatchIsSetInItsCellAndNowhereElse) {
  const struct {
    int directions;
    // Whether sample t of position x, line y is set.
    std::function<bool(int, int, int)> set;
  } cases[] = {
      // The cell of positions and lines 1..10 and samples 11..20.
      {0, [](int x, int y, int t) { return x <= 10 && y <= 10 && t >= 11 && t <= 20; }},
      // "x,y": one sample a cell, the energy mask dropped: the patch's
      // envelope stands out at every sample.
      {1, [](int x, int y, int) { return x <= 10 && y <= 10; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.directions);
    std::vector<float> v = PatchVolume();
    bool stop = false;
    ASSERT_TRUE(ReconstructProjection(v, kN, kN, kNs, {0, c.directions, 100, 0.1f, 1.5f, 1.5f}, ProcessingStatus.Memo1,
                                      stop));
    for (int x = 1; x <= kN; ++x)
      for (int y = 1; y <= kN; ++y)
        for (int t = 1; t <= kNs; ++t)
          ASSERT_EQ(v[((x - 1) * kN + (y - 1)) * kNs + (t - 1)], c.set(x, y, t) ? 0.8f * 1000.01f : 0.0f)
              << x << "/" << y << "/" << t;
  }
}

TEST_F(Projection3D, ZerosGiveZeros) {
  std::vector<float> v(static_cast<std::size_t>(kN) * kN * kNs, 0.0f);
  bool stop = false;
  ASSERT_TRUE(ReconstructProjection(v, kN, kN, kNs, {1, 0, 100, 0.1f, 1.5f, 2}, ProcessingStatus.Memo1, stop));
  for (float x : v) ASSERT_EQ(x, 0.0f);
}

TEST_F(Projection3D, TheStepOnA3DFileWritesOnlyZeroAnd08TimesTheLargestAmplitude) {
  std::vector<int> lines(kN, kN);
  MakeInput({.Samples = kNs,
             .Traces = kN * kN,
             .TraceIncrement = 0.1f,
             .TimeIncrement = 0.5f,
             .Sample = [](int k, int t) { return Patch((k - 1) % kN + 1, (k - 1) / kN + 1, t); },
             .Trace = Lines(lines)});
  Header.LineIncrement = 0.1f;
  const std::vector<TTraceCopy> in = ReadProfile(Header.DataFileNames[1]);
  LoadInput(Header.DataFileNames[1]);
  Header.LineIncrement = 0.1f;
  SetStep("3D-project/reconstr.");
  StepGlobals.StepFilterValue1 = 100;
  StepGlobals.StepFilterValue2 = 0.1f;
  StepGlobals.StepFilterValue3 = StepGlobals.StepFilterValue4 = 1.5f;
  const std::vector<TTraceCopy> out = RunAndRead();
  ASSERT_EQ(out.size(), in.size());
  std::set<float> values;
  for (std::size_t k = 0; k < out.size(); ++k) {
    EXPECT_EQ(Val(out[k].Header.TraceNumber), Val(in[k].Header.TraceNumber));
    // Trace k is position k mod 20 of line k div 20 + 1.
    const int x = static_cast<int>(k) % kN + 1, y = static_cast<int>(k) / kN + 1;
    for (int t = 1; t <= kNs; ++t) {
      values.insert(out[k].Samples[t]);
      EXPECT_EQ(out[k].Samples[t] != 0, x <= 10 && y <= 10 && t >= 11 && t <= 20) << x << "/" << y << "/" << t;
    }
  }
  EXPECT_EQ(values, (std::set<float>{0.0f, 0.8f * 1000.01f}));
}

TEST_F(Projection3D, ANominalFrequencyOfZeroIsRefused) {
  MakeInput({.Samples = 8, .Traces = 4, .Trace = Lines({2, 2})});
  const auto before = ProcSnapshot();
  SetStep("3D-project/reconstr.");
  StepGlobals.StepFilterValue2 = 0.1f;
  Run();
  EXPECT_EQ(Dialogs::LastText(), "nominal frequency <= 0");
  EXPECT_TRUE(ProcSnapshot() == before);
}

TEST_F(Projection3D, TheMemoryModeWritesBack16BitValuesAndCancelLeavesTheVolume) {
  // [x][y][t] with t from 1 as the 3D window holds its traces; flipped:
  // the window's first index is the line.
  std::vector<std::int16_t> volume(static_cast<std::size_t>(kN) * kN * (kNs + 1), 0);
  for (int x = 1; x <= kN; ++x)
    for (int y = 1; y <= kN; ++y)
      for (int t = 1; t <= kNs; ++t)
        volume[((y - 1) * kN + (x - 1)) * (kNs + 1) + t] = static_cast<std::int16_t>(std::lround(Patch(x, y, t) * 10));
  const std::vector<std::int16_t> before = volume;
  const auto trace = [&](std::int32_t i, std::int32_t j) { return &volume[((i - 1) * kN + (j - 1)) * (kNs + 1)]; };
  bool stop = false;
  CancelAtTick(3);
  EXPECT_FALSE(Project3DReconstructInMemory(trace, kN, kN, kNs, true, {0, 0, 100, 0.1f, 1.5f, 1.5f},
                                            ProcessingStatus.Memo1, stop));
  ProcessingStatus.OnProcessMessages = nullptr;
  ProcessingStatus.CancelRequested = false;
  EXPECT_TRUE(stop);
  EXPECT_TRUE(volume == before);
  ASSERT_TRUE(Project3DReconstructInMemory(trace, kN, kN, kNs, true, {0, 0, 100, 0.1f, 1.5f, 1.5f},
                                           ProcessingStatus.Memo1, stop));
  for (int x = 1; x <= kN; ++x)
    for (int y = 1; y <= kN; ++y)
      for (int t = 1; t <= kNs; ++t)
        ASSERT_EQ(volume[((y - 1) * kN + (x - 1)) * (kNs + 1) + t],
                  x <= 10 && y <= 10 && t >= 11 && t <= 20 ? 8000 : 0)
            << x << "/" << y << "/" << t;
}

} // namespace
