// The vertical individual cut written as a profile and read back: the
// columns on the plane, the direction and reversal of the line from the
// first to the second point, the trace increment and the refusal of a cut
// that is not vertical.
#include "Volume3DFixture.h"
#include "platform/Dialogs.h"
#include "volume3d/IndCutProfileExport.h"

#include <cmath>
#include <filesystem>

namespace {

using platform::Dialogs;

struct TIndCutExport : ::testing::Test {
  testsupport::TempDir Dir;
  T3DSmallIntArray Volume;
  TIndCutProfileExport E;
  void SetUp() override {
    volume3dtest::ResetVolumeTestGlobals();
    Dialogs::EnableTestMode();
    Dialogs::Reset();
    Volume.Allocate(12, 6, 60);
    for (int i = 1; i <= 12; ++i)
      for (int j = 1; j <= 6; ++j)
        for (int k = 1; k <= 60; ++k) Volume.At(i, j, k) = static_cast<std::int16_t>(i * 1000 + j * 100 + k);
    E.Volume = &Volume;
    E.IncrementX = 0.5f, E.IncrementY = 2;
    E.OriginX = 10, E.OriginY = 20;
    E.StartTime = 4;
    E.DataFile = Dir.str() + "/IND.DAT";
    E.ParameterFile = Dir.str() + "/IND.PAR";
  }
  void Points(TIndCutPoint a, TIndCutPoint b, TIndCutPoint c, std::int32_t fill = 100) {
    E.Points = {a, b, c};
    E.Plane = MakeIndividualCutPlane(E.Points, fill);
  }
};

TEST_F(TIndCutExport, OnlyVerticalCutsAreWritten) {
  const struct {
    std::array<int, 3> Z;
    bool Vertical;
  } cases[] = {{{1, 1, 60}, true}, {{1, 2, 1}, true}, {{2, 1, 1}, true},
               {{5, 5, 1}, false}, {{1, 1, 1}, false}, {{2, 3, 4}, false}};
  for (const auto& c : cases) {
    const std::array<TIndCutPoint, 3> p{TIndCutPoint{1, 1, c.Z[0]}, TIndCutPoint{5, 1, c.Z[1]},
                                        TIndCutPoint{1, 1, c.Z[2]}};
    EXPECT_EQ(IndividualCutIsVertical(p), c.Vertical) << c.Z[0] << c.Z[1] << c.Z[2];
  }
  Points({5, 1, 5}, {9, 3, 5}, {5, 1, 1});
  const TIndCutProfileResult r = WriteIndividualCutDataFile(E);
  EXPECT_FALSE(r.Written);
  EXPECT_EQ(Dialogs::LastText(), kIndCutNotVerticalMessage);
  EXPECT_FALSE(std::filesystem::exists(E.DataFile));
}

TEST_F(TIndCutExport, AlongXReversedAndItsColumns) {
  // From (X 10, Y 2) to (X 3, Y 4) on a square grid: longer in x, running back.
  E.IncrementX = E.IncrementY = 1;
  Points({10, 2, 1}, {3, 4, 1}, {10, 2, 60});
  const std::int32_t samples = Header.SamplesPerTrace;
  const TIndCutProfileResult r = WriteIndividualCutDataFile(E);
  ASSERT_TRUE(r.Written);
  EXPECT_TRUE(r.Reversed);
  EXPECT_EQ(Header.SamplesPerTrace, samples); // the header globals as before
  const auto traces = testsupport::ReadSyntheticProfile(E.DataFile, true);
  ASSERT_EQ(static_cast<int>(traces.size()), r.TraceCount);
  ASSERT_GE(r.TraceCount, 2);
  EXPECT_EQ(Header.ProfileDirection, "X");
  EXPECT_EQ(Header.ProfileConstantDirection, "Y");
  EXPECT_EQ(Header.SamplesPerTrace, 60);
  EXPECT_DOUBLE_EQ(Header.StartTime, 4);
  EXPECT_NEAR(Header.TraceIncrement, std::hypot(7.0, 2.0) / (r.TraceCount - 1), 1e-5);
  // Every trace is a column of the volume whose top lies on the plane.
  for (const auto& t : traces) {
    const int i = static_cast<int>(std::lround(t.Header.ShotX - 10)) + 1;
    const int j = static_cast<int>(std::lround(t.Header.ShotY - 20)) + 1;
    EXPECT_TRUE(OnIndividualCut(E.Plane, i, j, 1)) << i << "," << j;
    EXPECT_EQ(t.Samples[1], i * 1000 + j * 100 + 1);
    EXPECT_EQ(t.Samples[60], i * 1000 + j * 100 + 60);
  }
}

TEST_F(TIndCutExport, OneColumnGetsIncrementOne) {
  // A volume of one column line, the plane y = 3: one grid column only.
  T3DSmallIntArray line;
  line.Allocate(1, 3, 60);
  E.Volume = &line;
  Points({1, 3, 1}, {1, 3, 1}, {1, 3, 60});
  E.Plane = TIndividualCutPlane{0, 1, 0, -3, 0.01};
  const TIndCutProfileResult r = WriteIndividualCutDataFile(E);
  ASSERT_TRUE(r.Written) << Dialogs::LastText();
  EXPECT_EQ(r.TraceCount, 1);
  EXPECT_FLOAT_EQ(r.TraceIncrement, 1.0f);
}

} // namespace
